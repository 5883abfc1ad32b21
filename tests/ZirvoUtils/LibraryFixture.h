/*
 * Provides the base fixture for library tests, along with a temporary folder that deletes itself.
 * SetUp points the engine at that folder, resets the system and the library and starts collecting
 * log lines; TearDown puts the global state back, so one test does not leak into the next. A
 * derived fixture that overrides either has to call the base version.
 */
#pragma once
// A clean library for each test: documents in a fresh temporary folder, a
// fixed device id, the game's log captured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/System.h"

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "keylark-game-test-XXXXXX").string();
        // mkdtemp replaces the X characters in `pattern` itself, so the string holds the real path
        // afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Directories::setDocuments(docs.path());
        engine::SystemOptions options;
        // Names a file that is not created here.
        options.machineIdPath = docs / "no-machine-id";
        options.documentsDir = docs.path();
        engine::System::reset(options);
        zirvo::ZirvoUtils::reset();
        // Set after the library reset, so the reset cannot undo it.
        zirvo::utils::setDeviceId("device-A");
        previousSink_ = engine::setLogSink(
            [this](engine::LogLevel, std::string_view m) { logs.emplace_back(m); });
    }
    void TearDown() override {
        // The sink captures `this`, so it must go before the fixture dies.
        engine::setLogSink(previousSink_);
        // Drops a write fault a test may have left in place.
        engine::Files::setWriteFaultHook(nullptr);
        zirvo::ZirvoUtils::reset();
        engine::System::reset();
        engine::Directories::reset();
    }

    // Matches a whole line, not a part of one.
    bool logged(const std::string& line) const {
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }
    // A file that cannot be read gives an empty string, the same as an empty file.
    std::string readDoc(const std::string& name) const {
        auto text = engine::Files::read(docs / name);
        return text ? *text : std::string();
    }
    void writeDoc(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(engine::Files::write(docs / name, text).ok());
    }

    TempFolder docs;
    std::vector<std::string> logs;

  private:
    engine::LogSink previousSink_;
};
