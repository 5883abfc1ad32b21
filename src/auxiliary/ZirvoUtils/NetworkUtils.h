#pragma once
// Caches of pictures (mostly players' profile pictures) downloaded into the
// documents folder. Each keeps a record per picture, limits the attempts to
// three, lets every request for a picture wait for one download, and
// downloads one picture at a time through a serial queue.
//
// A picture has arrived when a complete 200 reply's file decodes as an image;
// it is usable while its file holds at least 500 bytes (a shorter one is
// deleted when tested) and fresh for 86400 s after its download. Times are
// calendar seconds (engine::WallClock).
//
// The records are read from "images.cache" (plain JSON: cache name to
// {downloadCount, downloadTime, valid, downloading, requestTime}) when the
// cache is made, and never written. Cache names are plain ids
// ([A-Za-z0-9_-]); any other name is refused.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/Queue.h"
#include "engine/net/Network.h"
#include "engine/system/Directories.h"

namespace zirvo {

// A request that names neither an id nor a social id with its size.
class PictureCacheError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

struct PictureRecord {
    int downloadCount = 0;    // attempts since made or reset
    double downloadTime = 0;  // of the last usable download; 0 when none
    bool valid = false;
    bool downloading = false;
    double requestTime = 0;  // when that download started
};

class PictureCache {
  public:
    static constexpr const char* cacheFile = "images.cache";
    static constexpr std::uintmax_t minimumBytes = 500;
    static constexpr double freshSeconds = 86400;
    static constexpr double staleDownloadSeconds = 120;
    static constexpr int maxAttempts = 3;

    // (file name, folder) of the picture.
    using OnComplete = std::function<void(const std::string& fileName, engine::BaseDir)>;

    struct Options {
        std::string fileSuffix;  // after the cache name: the picture's file name
        double handOverMs = 0;   // between a queued download and the next
        std::string logName;
    };

    struct AvatarRequest {
        // A social id with its size ("large", "normal" or "small") ...
        std::optional<std::string> facebookId, size;
        // ... or a cache name with its address.
        std::optional<std::string> id, url;
        OnComplete onComplete;
    };
    struct ImageRequest {
        std::string filename;  // the cache name
        std::string url;
        OnComplete onComplete;
        bool refresh = false;  // a new download whatever the record says
    };

    explicit PictureCache(Options options);
    virtual ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The social network's public picture of the id (cache name id + "_" +
    // size), or the picture at the address under the cache name. Throws
    // PictureCacheError "missing size parameter: large, normal or small?" or
    // "missing username or objectId".
    void loadAvatar(const AvatarRequest& request);
    // Makes the picture available and calls onComplete once when it is: at
    // once for a fresh usable picture, else after a download. Three failed
    // attempts give the picture up (no answer) until a refresh. False when
    // the cache name is refused.
    bool downloadImage(ImageRequest request);

    std::optional<PictureRecord> record(const std::string& cacheName) const;
    std::string fileNameOf(const std::string& cacheName) const {
        return cacheName + options_.fileSuffix;
    }

    // Base address of the social network's public pictures (the build's
    // setting; tests point it elsewhere).
    std::string socialPictureBase;

    // The records of an "images.cache" text: entries whose name is a plain id
    // and whose value is an object; fields of the wrong kind keep their
    // defaults, and no picture is in flight in a new run.
    static std::map<std::string, PictureRecord> readRecords(const nlohmann::json& file);

  protected:
    // The time and size limits of the online settings.
    static engine::DownloadOptions downloadOptions();

  private:
    struct State;
    void startDownload(const std::string& name, const std::string& url, Queue::Completion handOver);
    void queueDownload(const std::string& name, const std::string& url);
    void print(const std::string& line) const;

    Options options_;
    std::shared_ptr<State> state_;
};

// The library's variant: files named cache name + ".jpg", 10 ms between
// downloads.
class NetworkUtils : public PictureCache {
  public:
    static NetworkUtils& get();
    static void reset();
    NetworkUtils();
};

}  // namespace zirvo
