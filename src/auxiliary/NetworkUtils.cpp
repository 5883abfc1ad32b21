/*
 * Fetches a file into the documents folder and turns the transfer's events into a success
 * callback, an alert or just a log line. The class is one lazily made instance over the picture
 * cache, configured in its constructor. Its download lambda captures the path and callbacks by
 * value and not the instance, so reset() during a transfer leaves it nothing dangling.
 */
#include "auxiliary/NetworkUtils.h"

#include <memory>
#include <utility>

#include "ZirvoUtils/utils.h"
#include "engine/net/Network.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/NativeServices.h"
#include "engine/system/SafePath.h"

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

void NetworkUtils::reset() {
    slot().reset();
}

NetworkUtils::NetworkUtils()
    : PictureCache({.fileSuffix = "", .handOverMs = 1000, .logName = "NetworkUtils"}) {}

bool NetworkUtils::download(DownloadRequest request, std::function<void()> onSuccess) {
    auto path = engine::safeJoin(engine::Directories::documents(), request.fileName);
    if (!path) {
        zirvo::print("NetworkUtils: refusing the file name \"" + request.fileName + "\"");
        return false;
    }
    engine::Network::get().download(
        request.url, path->string(),
        [path = *path, onProgress = std::move(request.onProgress),
         onSuccess = std::move(onSuccess)](const engine::DownloadEvent& e) {
            if (e.phase == engine::DownloadPhase::Progress) {
                // An estimate of zero or less would make the fraction meaningless, so such events
                // pass silently.
                if (onProgress && e.bytesEstimated > 0)
                    onProgress(static_cast<double>(e.bytesTransferred) /
                               static_cast<double>(e.bytesEstimated));
                return;
            }
            if (e.phase != engine::DownloadPhase::Ended) return;
            // An error with no status, or with a 2xx one, means the reply never completed: status
            // 200 with an error is only logged, while 404 goes on to the alert.
            const bool cutOff = e.isError && (e.status == 0 || (e.status >= 200 && e.status < 300));
            if (cutOff) {
                zirvo::print("NetworkUtils: download broke off: " + e.errorMessage);
                return;
            }
            auto size = e.isError ? std::nullopt : engine::Files::size(path);
            if (size && *size >= PictureCache::minimumBytes) {
                if (onSuccess) onSuccess();
                return;
            }
            // Too small a file, say 120 bytes, is deleted so it can't later pass for the real one.
            if (size) engine::Files::remove(path);
            engine::NativeServices::get().showAlert("Error", "Download failed, please try again",
                                                    {"OK"}, {});
        },
        downloadOptions());
    return true;
}
