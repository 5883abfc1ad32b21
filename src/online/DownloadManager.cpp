/*
 * Fetches one address into a folder of the documents directory and records the files that arrived.
 * init() sets folder and address and loads the record; downloadFile() vets the name and address
 * and starts the transfer. Its callback turns network events into Events and, at the end, runs the
 * check, moves the file into place and saves the record before the listener hears of it. That
 * callback holds copies and the shared record instead of the manager, so it still works after
 * reset().
 */
#include "online/DownloadManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "ZirvoUtils/utils.h"
#include "engine/midi/MidiReader.h"
#include "engine/render/ImageFile.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "online/OnlineDialogs.h"
#include "online/OnlineSettings.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::unique_ptr<DownloadManager>& slot() {
    static std::unique_ptr<DownloadManager> m;
    return m;
}

// Compares ASCII ranges directly, because std::isalnum depends on the locale and is undefined for
// negative char values.
bool isAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

const char* phaseName(engine::DownloadPhase p) {
    switch (p) {
        case engine::DownloadPhase::Began:
            return "began";
        case engine::DownloadPhase::Progress:
            return "progress";
        case engine::DownloadPhase::Ended:
            return "ended";
    }
    return "ended";
}

DownloadManager::Event failed(const std::string& url, long status, const std::string& message) {
    DownloadManager::Event e;
    e.phase = "ended";
    e.url = url;
    e.status = status;
    e.isError = true;
    e.message = message;
    return e;
}

}  // namespace

DownloadManager& DownloadManager::get() {
    if (!slot()) slot() = std::make_unique<DownloadManager>();
    return *slot();
}

void DownloadManager::reset() {
    slot().reset();
}

// "songs/a.mid" gives "a.mid", and a text ending in "/" gives an empty name.
std::string DownloadManager::getFileName(std::string_view text) {
    auto slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// Splits at the first dot, so "a.mid" passes while "a.tar.gz" fails on the dot inside its ending
// "tar.gz", and "a." fails on its empty ending.
bool DownloadManager::isSafeFileName(std::string_view name) {
    auto dot = name.find('.');
    std::string_view stem = name.substr(0, dot);
    if (!engine::isSafeId(stem)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty()) return false;
    for (char c : ext)
        if (!isAlnum(c)) return false;
    return true;
}

bool DownloadManager::isAllowedAddress(std::string_view url) {
    auto startsNoCase = [url](std::string_view prefix) {
        return url.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
                   return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
               });
    };
    if (startsNoCase("http://") || startsNoCase("https://")) return true;
    if (!startsNoCase("file:")) return false;
    // A file of the development data, and a plain file: no device, no fifo
    // (which would block the loop), nothing a link leads out to.
    const auto folder = OnlineSettings::get().developmentDataFolder();
    const auto path = filePathOfURL(url);
    if (!folder || !path) return false;
    std::error_code ec;
    // canonical() resolves links and ".." and fails for a missing path. Doing it on both sides
    // makes the comparison below one of real locations.
    const fs::path base = fs::canonical(*folder, ec);
    if (ec) return false;
    const fs::path file = fs::canonical(*path, ec);
    if (ec) return false;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto rel = file.lexically_relative(base);
    // With base "/data", a link in it that leads to "/etc/x" gives "../etc/x" and is refused.
    // Whole path components are compared, so a file named "..x" inside the folder still passes.
    return !rel.empty() && *rel.begin() != "..";
}

void DownloadManager::init(std::string folder, std::string address) {
    folder_ = std::move(folder);
    address_ = std::move(address);
    // The contents are replaced, not the shared pointer, so downloads still running go on writing
    // to the same record. A missing or non-object record starts empty.
    auto loaded = zirvo::utils::loadData(recordFile, false);
    *record_ = loaded.record && loaded.record->is_object() ? *loaded.record : json::object();
    // An empty folder stands for the documents directory itself. A folder that safeJoin() refuses
    // is passed over here and turned down in downloadFile().
    if (folder_.empty()) return;
    if (auto dir = engine::safeJoin(engine::Directories::documents(), folder_)) {
        if (auto made = engine::Files::makeDirectories(*dir); !made)
            zirvo::print("DownloadManager: " + made.error());
    }
}

void DownloadManager::saveData() {
    zirvo::utils::saveData(*record_, recordFile, false);
}

// Takes the full record key, such as "songs/abc", and looks only at the record, not at the disk.
bool DownloadManager::checkValidFile(const std::string& fileName) const {
    auto it = record_->find(fileName);
    if (it == record_->end() || !it->is_object()) return false;
    auto valid = it->find("isValid");
    return valid != it->end() && valid->is_boolean() && valid->get<bool>();
}

engine::RequestId DownloadManager::downloadFile(const std::string& fileName, Listener listener,
                                                Check check, std::int64_t maxBytes) {
    // Copied so that a later init() for another download does not change the address this one
    // reports.
    const std::string url = address_;
    auto deliver = [listener](const Event& e) {
        if (listener) listener(e);
    };
    std::optional<fs::path> dir = folder_.empty()
                                      ? std::optional<fs::path>(engine::Directories::documents())
                                      : engine::safeJoin(engine::Directories::documents(), folder_);
    if (!dir || !isSafeFileName(fileName)) {
        zirvo::print("DownloadManager: refusing the file name '" + fileName + "'");
        deliver(failed(url, 0, OnlineDialogs::text("MESSAGE_DOWNLOAD_ERROR")));
        return 0;
    }
    if (!isAllowedAddress(url)) {
        zirvo::print("DownloadManager: refusing the address " + engine::urlForLog(url));
        deliver(failed(url, 0, OnlineDialogs::text("MESSAGE_DOWNLOAD_ERROR")));
        return 0;
    }
    // The counter gives two checked downloads of one file different landing names, such as
    // ".a.mid.1.incoming" and ".a.mid.2.incoming", so they do not write over each other. Landing
    // and destination share a folder, so the final rename needs no copy between folders.
    const fs::path destination = *dir / fileName;
    // Must have the form checkValidFile() is asked with: folder "songs" and file "abc" give
    // "songs/abc", an empty folder gives "abc".
    const std::string key = folder_.empty() ? fileName : folder_ + "/" + fileName;
    // A checked download lands beside its destination first and replaces it
    // only once the check passed.
    const fs::path landing =
        check ? *dir / ("." + fileName + "." + std::to_string(++staging_) + ".incoming")
              : destination;

    engine::DownloadOptions options;
    options.timeoutMs = OnlineSettings::get().downloadTimeoutMs;
    // The smaller positive cap wins: settings 10 with maxBytes 4 gives 4, and so does settings 4
    // with maxBytes 10. A settings value of 0 counts as no cap here, so maxBytes then applies
    // alone.
    options.maxBytes = OnlineSettings::get().downloadMaxBytes;
    if (maxBytes > 0)
        options.maxBytes = options.maxBytes > 0 ? std::min(options.maxBytes, maxBytes) : maxBytes;

    zirvo::print("DownloadManager: " + engine::urlForLog(url) + " -> " + folder_ + "/" + fileName);
    return engine::Network::get().download(
        url, landing.string(),
        [record = record_, url, key, destination, landing, check,
         deliver](const engine::DownloadEvent& in) {
            Event e;
            e.phase = phaseName(in.phase);
            e.url = url;
            e.bytesTransferred = in.bytesTransferred;
            e.bytesEstimated = in.bytesEstimated;
            if (in.phase != engine::DownloadPhase::Ended) {
                deliver(e);
                return;
            }
            e.status = in.status;
            e.isError = in.isError;
            // The check runs on a complete transfer only, and the old destination stays untouched
            // until it passes and the rename replaces it.
            if (!e.isError && check) {
                std::error_code ec;
                if (!check(landing)) {
                    e.isError = true;
                    zirvo::print("DownloadManager: " + engine::urlForLog(url) +
                                 " is not what was asked for");
                } else if (fs::rename(landing, destination, ec); ec) {
                    e.isError = true;
                    zirvo::print("DownloadManager: cannot keep " + destination.string() + ": " +
                                 ec.message());
                }
                // Clears the landing file after a refused check or a failed rename. After a
                // successful rename nothing is left there, and passing ec keeps the call from
                // throwing.
                fs::remove(landing, ec);
            }
            if (e.isError) {
                // Status 404 or a refused check gives the download text; status 0, or a transfer
                // that broke off after a 200, gives the network text.
                const bool httpError = e.status > 0 && e.status != 200;
                const bool refused = !in.isError;  // complete, but failed its check
                e.message = OnlineDialogs::text(httpError || refused ? "MESSAGE_DOWNLOAD_ERROR"
                                                                     : "MESSAGE_NETWORK_ERROR");
                if (!in.errorMessage.empty())
                    zirvo::print("DownloadManager: " + engine::urlForLog(url) + ": " +
                                 in.errorMessage);
            } else {
                e.response = destination.string();
                // A success with another status is still delivered, but gets no entry in the
                // record.
                if (e.status == 200) {
                    (*record)[key] = {{"isValid", true}};
                    zirvo::utils::saveData(*record, recordFile, false);
                }
            }
            // Comes last so that a listener can open the file and find its entry in the record at
            // once.
            deliver(e);
        },
        options);
}

// The size is tested before reading, so an oversized file is never loaded into memory.
bool isWholeSong(const fs::path& file) {
    const auto size = engine::Files::size(file);
    if (!size || *size > engine::kMaxMidiFileBytes) return false;
    const auto bytes = engine::Files::read(file);
    if (!bytes) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    const auto song = engine::parseMidi({data, bytes->size()});
    if (!song) return false;
    // The reader can return a song and still warn about damage. Such a song is refused as well,
    // and only the first warning is logged.
    if (!song->warnings.empty())
        zirvo::print("DownloadManager: a damaged song: " + song->warnings.front());
    return song->warnings.empty();
}

bool isWholePicture(const fs::path& file) {
    return engine::isWholePictureFile(file);
}
