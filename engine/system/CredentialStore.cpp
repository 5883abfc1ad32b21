/*
 * Keeps each value in a file of its own. get, set and remove check the name before it becomes part
 * of a path, and only set goes through folder(), so reading or removing does not make the
 * credentials folder.
 */
#include "engine/system/CredentialStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/system/Directories.h"
#include "engine/system/Files.h"

namespace engine {

namespace {

constexpr std::size_t kMaxName = 128;

Error refused(std::string_view name) {
    return Error{"credentials: refusing the name \"" + std::string(name) + "\""};
}

}  // namespace

// Without "/" and a leading ".", a name is a single path component and cannot be "." or "..". The
// ranges are spelled out so that the locale has no say.
bool CredentialStore::isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

Result<std::filesystem::path> CredentialStore::folder() {
    const std::filesystem::path dir = Directories::documents() / folderName;
    // An existing entry is fine at this point; what it is gets checked next.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{"credentials: cannot make " + dir.string() + ": " + std::strerror(errno)};
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused even if it
    // leads to a folder.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Error{"credentials: " + dir.string() + " is not a folder"};
    // A folder made by someone else keeps nobody else's access either.
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return Error{"credentials: cannot restrict " + dir.string() + ": " + std::strerror(errno)};
    return dir;
}

std::optional<std::string> CredentialStore::get(std::string_view name) {
    if (!isValidName(name)) return std::nullopt;
    const std::filesystem::path path = Directories::documents() / folderName / std::string(name);
    auto text = Files::read(path);
    // A failed read looks the same to the caller as a value that was never stored.
    if (!text) return std::nullopt;
    return std::move(text.value());
}

Status CredentialStore::set(std::string_view name, std::string_view value) {
    if (!isValidName(name)) return refused(name);
    auto dir = folder();
    if (!dir) return Error{dir.error()};
    return Files::write(*dir / std::string(name), value, 0600);
}

Status CredentialStore::remove(std::string_view name) {
    if (!isValidName(name)) return refused(name);
    return Files::remove(Directories::documents() / folderName / std::string(name));
}

}  // namespace engine
