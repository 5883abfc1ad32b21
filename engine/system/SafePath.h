#pragma once
// Names that come from outside (song ids, social ids, downloaded names) are
// checked here before they become part of a file path.
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// Non-empty and only [A-Za-z0-9_-].
bool isSafeId(std::string_view id);

// base / relative, or nothing when relative is empty, absolute, or has an
// empty, "." or ".." component or a NUL byte, so the result always lies
// inside base.
std::optional<std::filesystem::path> safeJoin(const std::filesystem::path& base,
                                              std::string_view relative);

}  // namespace engine
