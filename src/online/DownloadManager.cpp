#include "online/DownloadManager.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "ZirvoUtils/utils.h"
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

std::string DownloadManager::getFileName(std::string_view text) {
    auto slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

std::string DownloadManager::recordName(std::string_view url) {
    return getFileName(url.substr(0, url.find_first_of("?#")));
}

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

void DownloadManager::init(std::string folder, std::string address) {
    folder_ = std::move(folder);
    address_ = std::move(address);
    auto loaded = zirvo::utils::loadData(recordFile, false);
    *record_ = loaded.record && loaded.record->is_object() ? *loaded.record : json::object();
    if (folder_.empty()) return;
    if (auto dir = engine::safeJoin(engine::Directories::documents(), folder_)) {
        if (auto made = engine::Files::makeDirectories(*dir); !made)
            zirvo::print("DownloadManager: " + made.error());
    }
}

void DownloadManager::saveData() {
    zirvo::utils::saveData(*record_, recordFile, false);
}

bool DownloadManager::checkValidFile(const std::string& fileName) const {
    auto it = record_->find(fileName);
    if (it == record_->end() || !it->is_object()) return false;
    auto valid = it->find("isValid");
    return valid != it->end() && valid->is_boolean() && valid->get<bool>();
}

engine::RequestId DownloadManager::downloadFile(const std::string& fileName, Listener listener,
                                                Check check) {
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
    const fs::path destination = *dir / fileName;
    // A checked download lands beside its destination first and replaces it
    // only once the check passed.
    const fs::path landing =
        check ? *dir / ("." + fileName + "." + std::to_string(++staging_) + ".incoming")
              : destination;

    engine::DownloadOptions options;
    options.timeoutMs = OnlineSettings::get().downloadTimeoutMs;
    options.maxBytes = OnlineSettings::get().downloadMaxBytes;

    zirvo::print("DownloadManager: " + engine::urlForLog(url) + " -> " + folder_ + "/" + fileName);
    return engine::Network::get().download(
        url, landing.string(),
        [record = record_, url, destination, landing, check,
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
                fs::remove(landing, ec);
            }
            if (e.isError) {
                const bool httpError = e.status > 0 && (e.status < 200 || e.status >= 300);
                const bool refused = !in.isError;  // complete, but failed its check
                e.message = OnlineDialogs::text(httpError || refused ? "MESSAGE_DOWNLOAD_ERROR"
                                                                     : "MESSAGE_NETWORK_ERROR");
                if (!in.errorMessage.empty())
                    zirvo::print("DownloadManager: " + engine::urlForLog(url) + ": " +
                                 in.errorMessage);
            } else {
                e.response = destination.string();
                if (e.status == 200) {
                    (*record)[recordName(url)] = {{"isValid", true}};
                    zirvo::utils::saveData(*record, recordFile, false);
                }
            }
            deliver(e);
        },
        options);
}

bool isMidiFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    return in.read(head, 4) && std::string_view(head, 4) == "MThd";
}
