#include "online/OnlineSettings.h"

#include <filesystem>
#include <memory>

#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"

namespace {

std::unique_ptr<OnlineSettings>& slot() {
    static std::unique_ptr<OnlineSettings> s;
    return s;
}

OnlineSettings readFile() {
    OnlineSettings s;
    auto path = engine::Directories::pathFor(OnlineSettings::fileName);
    auto json = engine::Json::readFile(path);
    if (!json || !json->is_object()) {
        zirvo::print(std::string("OnlineSettings: using the defaults, ") + path.string() + ": " +
                     (json ? "not an object" : json.error()));
        return s;
    }
    const auto& j = *json;
    if (auto it = j.find("developmentDataURL"); it != j.end() && it->is_string())
        s.developmentDataURL = it->get<std::string>();
    if (auto it = j.find("invitationText"); it != j.end() && it->is_string())
        s.invitationText = it->get<std::string>();
    if (auto it = j.find("downloadTimeoutMs"); it != j.end() && it->is_number_integer())
        s.downloadTimeoutMs = it->get<long>();
    if (auto it = j.find("downloadMaxBytes"); it != j.end() && it->is_number_integer())
        s.downloadMaxBytes = it->get<std::int64_t>();
    return s;
}

}  // namespace

const OnlineSettings& OnlineSettings::get() {
    if (!slot()) slot() = std::make_unique<OnlineSettings>(readFile());
    return *slot();
}

void OnlineSettings::set(OnlineSettings settings) {
    slot() = std::make_unique<OnlineSettings>(std::move(settings));
}

void OnlineSettings::reset() {
    slot().reset();
}

std::string OnlineSettings::developmentDataBase() const {
    std::string base = developmentDataURL;
    if (base.empty())
        base = fileURL(
            std::filesystem::absolute(engine::Directories::resource() / "devdata").string());
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

std::string fileURL(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
