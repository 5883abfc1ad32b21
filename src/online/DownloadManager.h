#pragma once
// One download into a folder of the documents directory, with its own events,
// and the record "downloadedData.rem" of the downloads that arrived whole,
// keyed by folder and file name ("songs/<id>", "cover/<id>_cover.jpg").
//
// A file is kept only when the whole reply came with status 200 (and, with a
// check, when the check accepts the bytes); otherwise whatever was at the
// destination before stays as it was. Addresses are http or https, or file
// URLs of regular files in the development data folder (OnlineSettings).
// Names of downloaded files come from outside: only [A-Za-z0-9_-] with an
// optional ".<letters and digits>" ending is taken.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/Network.h"

class DownloadManager {
  public:
    static constexpr const char* recordFile = "downloadedData.rem";

    struct Event {
        std::string phase;  // "began", "progress" or "ended"
        long status = 0;    // the reply's status, once known
        std::string url;
        bool isError = false;
        std::string response;  // ended and kept: the file's path
        std::string message;   // ended with an error: a localized text
        std::int64_t bytesTransferred = 0;
        std::int64_t bytesEstimated = -1;  // -1 while unknown
    };
    using Listener = std::function<void(const Event&)>;
    // Looks at a complete download before it is kept; false refuses it.
    using Check = std::function<bool(const std::filesystem::path& file)>;

    static DownloadManager& get();
    static void reset();

    // Prepares the next download: the folder under the documents directory
    // (made when missing) and the address. Reloads the record.
    void init(std::string folder, std::string address);
    // Downloads the prepared address into the prepared folder under the file
    // name; every event of this download goes to this listener only. A refused
    // name, folder or address ends at once with an error event. maxBytes
    // above 0 lowers the settings' size cap for this download. Gives the
    // transfer's id, 0 when none started.
    engine::RequestId downloadFile(const std::string& fileName, Listener listener, Check check = {},
                                   std::int64_t maxBytes = 0);

    // Writes the record (through the serial save queue).
    void saveData();
    // Whether the record marks "<folder>/<file name>" as arrived whole.
    bool checkValidFile(const std::string& key) const;

    // The part after the last "/" (the whole text without one).
    static std::string getFileName(std::string_view text);
    // [A-Za-z0-9_-]+ with an optional ".<letters and digits>".
    static bool isSafeFileName(std::string_view name);
    // http and https addresses, and file URLs of regular files inside the
    // development data folder.
    static bool isAllowedAddress(std::string_view url);

    const nlohmann::json& record() const { return *record_; }

  private:
    std::string folder_, address_;
    // Shared with the downloads still running, which may outlive the manager.
    std::shared_ptr<nlohmann::json> record_ =
        std::make_shared<nlohmann::json>(nlohmann::json::object());
    std::uint64_t staging_ = 0;
};

// A Standard MIDI File that the engine's reader reads whole: within its size
// limit, every chunk complete, no damage read past.
bool isWholeSong(const std::filesystem::path& file);
// A whole PNG or JPEG picture.
bool isWholePicture(const std::filesystem::path& file);
