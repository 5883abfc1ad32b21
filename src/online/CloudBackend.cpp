/*
 * Converts backend replies to and from JSON and picks the backend that the game talks to. Replies
 * are read leniently: a field of the wrong type counts as missing, and unknown keys are kept in
 * extra so that writing the reply out again preserves them. The plug-in sits in one static slot,
 * and platformCloudBackend hands it out only where the system reports the capability; a caller
 * that gets null can use absent() instead.
 */
#include "online/CloudBackend.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ZirvoUtils/utils.h"
#include "engine/system/System.h"

using nlohmann::json;

namespace {

class AbsentBackend final : public CloudBackend {
  public:
    // The callback is dropped without being called, so code that needs an answer to go on must not
    // rely on this backend.
    void call(const std::string& operation, const json&, BackendCallback) override {
        zirvo::print("call firebase function: " + operation);
    }
};

std::shared_ptr<CloudBackend>& pluginSlot() {
    static std::shared_ptr<CloudBackend> plugin;
    return plugin;
}

// Absent, null and false are "no"; every other value is "yes".
bool truthy(const json& v) {
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

}  // namespace

std::optional<double> anyNumber(const json& v) {
    if (v.is_number()) {
        double d = v.get<double>();
        // Infinity and NaN are turned away here, so a JSON number that passes is finite.
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    if (!v.is_string()) return std::nullopt;
    return zirvo::utils::numberFromText(v.get_ref<const std::string&>());
}

std::optional<std::int64_t> wholeNumber(const json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    // Takes fractional types and texts too: 12.0 gives 12, while 12.5 differs from its floor and
    // gives nothing.
    auto d = anyNumber(v);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!d || *d != std::floor(*d) || std::fabs(*d) >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(*d);
}

std::optional<std::int64_t> BackendReply::zirvoNumber() const {
    return wholeNumber(zirvo);
}

void to_json(json& j, const BackendReply& r) {
    // The extra keys go in first, so a named field wins over an extra key of the same name. Unset
    // fields are left out, and isError is written only when true.
    j = r.extra.is_object() ? r.extra : json::object();
    if (r.isError) j["isError"] = true;
    if (!r.result.is_null()) j["result"] = r.result;
    if (r.firebaseId) j["firebaseId"] = *r.firebaseId;
    if (r.linkedUser) j["linkedUser"] = *r.linkedUser;
    if (r.url) j["url"] = *r.url;
    if (!r.zirvo.is_null()) j["zirvo"] = r.zirvo;
    if (r.exp) j["exp"] = *r.exp;
}

void from_json(const json& j, BackendReply& r) {
    // Clears what the target held before, so a value that is not an object yields an empty reply
    // without an error.
    r = BackendReply{};
    if (!j.is_object()) return;
    json rest = j;
    // Moves a key's value out of the copy, or gives null when it is missing. The key is erased
    // whatever its type, so what remains at the end is the unknown part: {"exp": 30, "level": 3}
    // gives exp 30 and extra {"level": 3}.
    auto take = [&rest](const char* key) {
        json v;
        if (auto it = rest.find(key); it != rest.end()) {
            v = std::move(*it);
            rest.erase(it);
        }
        return v;
    };
    // Any value but null or false marks an error, so even 0 does.
    r.isError = truthy(take("isError"));
    r.result = take("result");
    if (auto v = take("firebaseId"); v.is_string()) r.firebaseId = v.get<std::string>();
    if (auto v = take("linkedUser"); v.is_object()) r.linkedUser = v.get<BackendUser>();
    if (auto v = take("url"); v.is_string()) r.url = v.get<std::string>();
    r.zirvo = take("zirvo");
    r.exp = wholeNumber(take("exp"));
    r.extra = std::move(rest);
}

std::shared_ptr<CloudBackend> CloudBackend::absent() {
    // One shared instance is enough, as it holds no state.
    static auto backend = std::make_shared<AbsentBackend>();
    return backend;
}

void setCloudBackendPlugin(std::shared_ptr<CloudBackend> plugin) {
    // Holders of the earlier plug-in keep it alive through their own shared pointers; the new one
    // reaches those who ask from now on.
    pluginSlot() = std::move(plugin);
}

std::shared_ptr<CloudBackend> cloudBackendPlugin() {
    return pluginSlot();
}

std::shared_ptr<CloudBackend> platformCloudBackend() {
    if (!engine::System::get().has(engine::Capability::CloudBackend)) return nullptr;
    if (!pluginSlot()) {
        zirvo::print("CloudBackend: the system has a cloud backend but no plug-in is built in");
        return nullptr;
    }
    return pluginSlot();
}
