#pragma once
// Whole-file reads and writes. Writes are atomic: the data goes to a
// temporary file in the same folder, is flushed to disk and then renamed over
// the target, so a failure at any point leaves the previous file as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/Result.h"

namespace engine {

class Files {
  public:
    static Result<std::string> read(const std::filesystem::path& path);
    // The same, refusing a file of more than maxBytes without reading it.
    static Result<std::string> read(const std::filesystem::path& path, std::uintmax_t maxBytes);
    // A file that is replaced keeps its mode; a new one gets 0644, unless a
    // mode is given, which the file then always gets (before any byte lands).
    static Status write(const std::filesystem::path& path, std::string_view data,
                        std::optional<unsigned> mode = std::nullopt);
    // Ok when nothing is left at the path (also when there was nothing).
    // Removes a file or an empty folder.
    static Status remove(const std::filesystem::path& path);
    static bool exists(const std::filesystem::path& path);
    // Size of a regular file; nothing when there is none.
    static std::optional<std::uintmax_t> size(const std::filesystem::path& path);
    // Names of the entries of a folder, sorted.
    static Result<std::vector<std::string>> list(const std::filesystem::path& dir);
    static Status makeDirectories(const std::filesystem::path& dir);

    // Tests make a step of write() fail: the hook is asked before each step
    // and a true answer fails it as the system would.
    enum class WriteStep { Create, Write, Sync, Rename };
    static void setWriteFaultHook(std::function<bool(WriteStep)> hook);
};

}  // namespace engine
