#pragma once
// A private folder for the files a target writes per input, removed at exit;
// on tmpfs when there is one, as the game's writes sync every file.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/system/Files.h"

// Millions of inputs would otherwise each leave their log lines.
inline void silenceLog() {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
}

class Scratch {
  public:
    Scratch() {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const auto base =
            std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "keylark-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

    // Writes a file, making its folder; false when it cannot.
    bool write(const std::string& name, std::string_view bytes) const {
        const auto path = path_ / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        return engine::Files::write(path, bytes).ok();
    }

  private:
    std::filesystem::path path_;
};
