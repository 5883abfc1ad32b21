#include "ZirvoUtils/ProtectedSave.h"

#include "engine/system/Json.h"
#include "engine/system/Md5.h"

namespace zirvo {

namespace {
// Part of every player's saves: a rebuild with another salt would discard
// them all, so it is fixed here and never a build setting.
constexpr std::string_view kSalt = "Qv7rLm2xKp";
static_assert(kSalt.size() == 10, "the save salt has 10 characters");
}  // namespace

std::string ProtectedSave::check(std::string_view dataText, std::string_view deviceId) {
    std::string joined;
    joined.reserve(kSalt.size() + dataText.size() + deviceId.size());
    joined.append(kSalt).append(dataText).append(deviceId);
    return engine::md5Hex(joined);
}

nlohmann::json ProtectedSave::wrap(const std::string& dataText, std::string_view deviceId) {
    return {{"warning", kWarning}, {"data", dataText}, {"check", check(dataText, deviceId)}};
}

ProtectedSave::Unwrapped ProtectedSave::unwrap(const nlohmann::json& saved,
                                               std::string_view deviceId) {
    Unwrapped out;
    // A file without its data text is no protected save: it fails the check
    // rather than being taken unchecked.
    if (!saved.is_object()) {
        out.modified = true;
        return out;
    }
    auto data = saved.find("data");
    if (data == saved.end() || !data->is_string()) {
        out.modified = true;
        return out;
    }
    const std::string& text = data->get_ref<const std::string&>();
    auto stored = saved.find("check");
    out.modified = stored == saved.end() || !stored->is_string() ||
                   stored->get_ref<const std::string&>() != check(text, deviceId);
    if (auto decoded = engine::Json::parse(text))
        out.record = std::move(decoded.value());
    else
        out.modified = true;
    return out;
}

}  // namespace zirvo
