/*
 * Decides for a picture request whether the file on disk will do, a running download can be joined
 * or a new one must start. loadAvatar turns its request into a downloadImage call, which answers
 * at once or stores the callback and goes on to startDownload, whose reply handler tests the file,
 * updates the record and answers the waiters. Records, waiters and queue sit in a State that the
 * cache owns and pending work refers to weakly, so a reply that comes after the cache is gone is
 * dropped. A refresh skips the queue.
 */
#include "auxiliary/ZirvoUtils/NetworkUtils.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Clock.h"
#include "engine/net/Network.h"
#include "engine/render/ImageFile.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "online/OnlineSettings.h"

#ifndef KEYLARK_SOCIAL_PICTURE_BASE
#error "KEYLARK_SOCIAL_PICTURE_BASE must be set by the build"
#endif

using nlohmann::json;

namespace zirvo {

namespace {

double now() {
    return engine::WallClock::nowSeconds();
}

// Usable: at least minimumBytes; a shorter file is deleted.
bool usable(const std::filesystem::path& path) {
    auto size = engine::Files::size(path);
    if (!size) return false;
    if (*size >= PictureCache::minimumBytes) return true;
    engine::Files::remove(path);
    return false;
}

// Copies a field when it is present and of the right JSON kind; otherwise out keeps the value it
// came with.
template <typename T>
void take(const json& object, const char* name, T& out) {
    auto it = object.find(name);
    if (it == object.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        if (it->is_number_integer()) {
            auto n = it->get<std::int64_t>();
            // Read as 64 bits and clamped before the narrowing: -4 gives 0 and 5000 gives 1000.
            out = n < 0 ? 0 : n > 1000 ? 1000 : static_cast<int>(n);
        }
    } else {
        if (it->is_number()) {
            double d = it->get<double>();
            if (std::isfinite(d)) out = d;
        }
    }
}

}  // namespace

struct PictureCache::State {
    Options options;
    std::map<std::string, PictureRecord> records;
    // Callbacks waiting for each picture, answered by its next usable download.
    std::map<std::string, std::vector<OnComplete>> waiters;
    Queue queue;
};

PictureCache::PictureCache(Options options)
    : socialPictureBase(KEYLARK_SOCIAL_PICTURE_BASE),
      options_(std::move(options)),
      state_(std::make_shared<State>()) {
    state_->options = options_;
    auto loaded = utils::loadData(cacheFile, false);
    if (loaded.record) state_->records = readRecords(*loaded.record);
}

PictureCache::~PictureCache() = default;

std::map<std::string, PictureRecord> PictureCache::readRecords(const json& file) {
    std::map<std::string, PictureRecord> out;
    if (!file.is_object()) return out;
    for (const auto& [name, value] : file.items()) {
        // The name later becomes part of a path in the documents folder, so an entry that is not a
        // plain id is skipped.
        if (!engine::isSafeId(name) || !value.is_object()) continue;
        PictureRecord r;
        take(value, "downloadCount", r.downloadCount);
        take(value, "downloadTime", r.downloadTime);
        take(value, "valid", r.valid);
        take(value, "requestTime", r.requestTime);
        // A download in flight belongs to the run that started it.
        r.downloading = false;
        out[name] = r;
    }
    return out;
}

void PictureCache::print(const std::string& line) const {
    zirvo::print(options_.logName + ": " + line);
}

std::optional<PictureRecord> PictureCache::record(const std::string& cacheName) const {
    auto it = state_->records.find(cacheName);
    if (it == state_->records.end()) return std::nullopt;
    return it->second;
}

void PictureCache::loadAvatar(const AvatarRequest& request) {
    if (request.facebookId) {
        if (!request.size)
            throw PictureCacheError("missing size parameter: large, normal or small?");
        // Trailing slashes go, so that a base with or without one gives the same address.
        std::string base = socialPictureBase;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        // The cache name check below keeps the id and size plain.
        downloadImage({.filename = *request.facebookId + "_" + *request.size,
                       .url = base + "/" + *request.facebookId + "/picture?type=" + *request.size,
                       .onComplete = request.onComplete});
        return;
    }
    if (!request.id) throw PictureCacheError("missing username or objectId");
    downloadImage({.filename = *request.id,
                   .url = request.url.value_or(""),
                   .onComplete = request.onComplete});
}

// Tries the cases in a fixed order: refresh, download in flight, no valid picture, fresh file,
// outdated file. True means the name was accepted, not that a picture will come.
bool PictureCache::downloadImage(ImageRequest request) {
    const std::string& name = request.filename;
    if (!engine::isSafeId(name)) {
        print("refusing the picture name \"" + name + "\"");
        return false;
    }
    State& s = *state_;
    // Map entries stay where they are when others are added, so this reference holds while
    // startDownload looks up the same record.
    PictureRecord& r = s.records[name];  // a new one: no attempts, no download
    auto wait = [&] {
        if (request.onComplete) s.waiters[name].push_back(std::move(request.onComplete));
    };

    // Starts at once and passes no completion, as no queue task is waiting for this download to
    // end.
    if (request.refresh) {
        r.downloadCount = 0;
        r.downloadTime = 0;
        wait();
        startDownload(name, request.url, {});
        return true;
    }
    // With a requestTime of 1000, a request at 1120 just waits, while one at 1121 also queues
    // another download.
    if (r.downloading) {
        wait();
        // A download that seems stuck no longer holds requests back.
        if (now() - r.requestTime > staleDownloadSeconds) queueDownload(name, request.url);
        return true;
    }
    if (!r.valid) {
        // Counts 0, 1 and 2 allow another attempt. At 3 the callback is neither stored nor called.
        if (r.downloadCount >= maxAttempts) {
            print("given up on " + name);
            return true;
        }
        wait();
        queueDownload(name, request.url);
        return true;
    }
    const auto path = engine::Directories::documents() / fileNameOf(name);
    // The age is tested first, so usable, which may delete the file, runs for fresh records alone.
    // A picture 86399 s old passes, one of 86400 s does not. The callback runs before this method
    // returns.
    if (now() - r.downloadTime < freshSeconds && usable(path)) {
        if (request.onComplete) request.onComplete(fileNameOf(name), engine::BaseDir::Documents);
        return true;
    }
    // The old picture is outdated or its file unusable. Clearing the count gives the replacement
    // its own three attempts.
    r.valid = false;
    r.downloadCount = 0;
    wait();
    queueDownload(name, request.url);
    return true;
}

// The task may run after the cache is gone, so the weak pointer is tested before anything is
// reached through this.
void PictureCache::queueDownload(const std::string& name, const std::string& url) {
    std::weak_ptr<State> weak = state_;
    state_->queue.addTask([this, weak, name, url](Queue::Completion done) {
        if (weak.expired()) return;
        startDownload(name, url, std::move(done));
    });
}

void PictureCache::startDownload(const std::string& name, const std::string& url,
                                 Queue::Completion handOver) {
    State& s = *state_;
    PictureRecord& r = s.records[name];
    // The picture stays invalid until the reply has been tested, so a failed download leaves
    // nothing that passes for usable.
    r.valid = false;
    r.downloading = true;
    r.requestTime = now();
    // Counted at the start, so an attempt that fails or never ends is counted too.
    ++r.downloadCount;

    const std::string file = fileNameOf(name);
    const auto path = engine::Directories::documents() / file;
    std::weak_ptr<State> weak = state_;
    engine::Network::get().download(
        url, path.string(),
        [weak, name, file, path, handOver = std::move(handOver)](const engine::DownloadEvent& e) {
            if (e.phase != engine::DownloadPhase::Ended) return;
            auto state = weak.lock();
            if (!state) return;
            PictureRecord& r = state->records[name];
            // Cleared on failure as well; otherwise later requests would join a download that is
            // already over.
            r.downloading = false;
            bool arrived = false;
            if (!e.isError) {
                arrived = engine::decodesAsImage(path);
                // A page in place of a picture would otherwise pass for one.
                if (!arrived) engine::Files::remove(path);
            }
            if (arrived && usable(path)) {
                r.valid = true;
                r.downloadTime = now();
                // The list is taken out before the calls, so a callback that asks for the same
                // picture again adds to a new list and not to the one being walked.
                auto waiting = std::exchange(state->waiters[name], {});
                state->waiters.erase(name);
                for (auto& done : waiting)
                    if (done) done(file, engine::BaseDir::Documents);
            } else {
                zirvo::print(state->options.logName + ": no picture for " + name);
            }
            // Runs after success and failure alike, so that a picture that fails does not hold up
            // the queue behind it.
            if (handOver)
                ManagedTimers::get().performWithDelay(state->options.handOverMs, handOver);
        },
        downloadOptions());
}

engine::DownloadOptions PictureCache::downloadOptions() {
    const OnlineSettings& online = OnlineSettings::get();
    engine::DownloadOptions options;
    options.timeoutMs = online.downloadTimeoutMs;
    options.maxBytes = online.downloadMaxBytes;
    return options;
}

namespace {
std::unique_ptr<NetworkUtils>& slot() {
    static std::unique_ptr<NetworkUtils> instance;
    return instance;
}
}  // namespace

NetworkUtils& NetworkUtils::get() {
    if (!slot()) slot() = std::make_unique<NetworkUtils>();
    return *slot();
}

// References from an earlier get() are invalid after this; the next get() builds a new instance,
// which reads the cache file again.
void NetworkUtils::reset() {
    slot().reset();
}

NetworkUtils::NetworkUtils()
    : PictureCache({.fileSuffix = ".jpg", .handOverMs = 10, .logName = "ZirvoUtils.NetworkUtils"}) {
}

}  // namespace zirvo
