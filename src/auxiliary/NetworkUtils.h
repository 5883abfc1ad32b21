#pragma once
// The game's picture cache (zirvo::PictureCache): pictures kept under their
// cache name, 1000 ms between queued downloads; and a plain download of a
// file with progress. No module loads it.
#include <functional>
#include <memory>
#include <string>

#include "auxiliary/ZirvoUtils/NetworkUtils.h"

class NetworkUtils : public zirvo::PictureCache {
  public:
    static NetworkUtils& get();
    static void reset();
    NetworkUtils();

    struct DownloadRequest {
        std::string url;
        std::string fileName;  // in the documents folder
        // Bytes transferred / bytes estimated, while the estimate is known.
        std::function<void(double fraction)> onProgress;
    };
    // A GET into the documents file. A usable file (at least 500 bytes) calls
    // onSuccess; a reply that is no usable file shows the alert "Error" /
    // "Download failed, please try again"; a transfer that broke off ends
    // without either. False when the file name is refused.
    bool download(DownloadRequest request, std::function<void()> onSuccess);
};
