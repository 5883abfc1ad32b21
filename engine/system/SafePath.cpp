/*
 * Checks outside names character by character or component by component, without touching the
 * disk, so symbolic links are not resolved.
 */
#include "engine/system/SafePath.h"

namespace engine {

bool isSafeId(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::filesystem::path> safeJoin(const std::filesystem::path& base,
                                              std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return std::nullopt;
    // A NUL would cut the path short once it is passed on as a C string.
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    std::filesystem::path out = base;
    std::size_t start = 0;
    // The <= lets a trailing slash show up as an empty last part: for "a/", start reaches 2, equal
    // to the size, and the name is refused. "a/b" ends with start at 4.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        out /= std::filesystem::path(part);
        start = end + 1;
    }
    return out;
}

}  // namespace engine
