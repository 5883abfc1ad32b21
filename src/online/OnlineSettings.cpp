/*
 * Loads the online settings from a JSON file, keeps them for the run, and turns paths into file
 * URLs and back. The first get() fills a single slot that set() overwrites and reset() empties, so
 * a reference from get() lasts only until either of those runs. The development address is
 * completed on each call, and its folder is found by decoding that same address, so the two agree.
 */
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
    // Guarantees a closing slash, so "x/data" becomes "x/data/" and a file name can be appended
    // directly.
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

std::optional<std::filesystem::path> OnlineSettings::developmentDataFolder() const {
    return filePathOfURL(developmentDataBase());
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::filesystem::path> filePathOfURL(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("file:///"))
        rest = url.substr(7);
    else if (url.starts_with("file://localhost/"))
        rest = url.substr(16);
    else
        return std::nullopt;
    // Only a literal mark is refused; an encoded one, such as %3F, passes and decodes to a
    // character of the path.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must exist: in "/%4" the sign is at 1, and 1 + 2 reaches the size 3, so the
        // URL is refused.
        if (i + 2 >= rest.size()) return std::nullopt;
        const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        if (hi < 0 || lo < 0 || hi * 16 + lo == 0) return std::nullopt;
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return std::filesystem::path(path);
}

std::string fileURL(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned bytes keep c >> 4 within 0 to 15 even for UTF-8 bytes above 127. A space, 0x20,
    // picks hex[2] and hex[0] and becomes %20.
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
