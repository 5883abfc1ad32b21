/*
 * Reads the older services' settings from a JSON file into plain structs, field by field, each
 * keeping its default when the value is absent or of another type. The result sits in a single
 * slot that get() fills on first use, set() replaces and reset() empties. The last two destroy the
 * old object, so a reference from get() must not be kept across them.
 */
#include "auxiliary/OlderBackendSettings.h"

#include <cstdint>
#include <memory>

#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "frame/Push.h"

using nlohmann::json;

namespace {

std::unique_ptr<OlderBackendSettings>& slot() {
    static std::unique_ptr<OlderBackendSettings> s;
    return s;
}

// Yields a shared null value for a non-object or a missing name, so lookups chain without checks:
// a file without "parse" just leaves every parse field alone. Otherwise the reference points into
// the given object, which must outlive it.
const json& member(const json& object, const char* name) {
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find(name);
    return it == object.end() ? none : *it;
}

// Writes only when the value is a string, so the caller's default survives anything else.
void text(const json& object, const char* name, std::string& out) {
    const json& v = member(object, name);
    if (v.is_string()) out = v.get<std::string>();
}

OlderBackendSettings readFile() {
    OlderBackendSettings s;
    auto path = engine::Directories::pathFor(OlderBackendSettings::fileName);
    auto file = engine::Json::readFile(path);
    if (!file || !file->is_object()) {
        zirvo::print(std::string("OlderBackendSettings: using the defaults, ") + path.string() +
                     ": " + (file ? "not an object" : file.error()));
        return s;
    }
    const json& j = *file;

    const json& parse = member(j, "parse");
    text(parse, "restAddress", s.parse.restAddress);
    text(parse, "applicationId", s.parse.applicationId);
    text(parse, "restApiKey", s.parse.restApiKey);
    text(parse, "masterKey", s.parse.masterKey);

    const json& push = member(j, "push");
    text(push, "restAddress", s.push.restAddress);
    text(push, "restKey", s.push.restKey);
    text(push, "applicationId", s.push.applicationId);
    if (const json& segments = member(push, "segments"); segments.is_array())
        for (const auto& e : segments)
            if (e.is_string()) s.push.segments.push_back(e.get<std::string>());

    text(member(j, "translation"), "contributorEmail", s.translation.contributorEmail);

    const json& social = member(j, "social");
    text(social, "appId", s.social.appId);
    text(social, "defaultLink", s.social.defaultLink);
    text(social, "defaultPicture", s.social.defaultPicture);
    text(social, "invitationText", s.social.invitationText);
    if (const json& ids = member(social, "requestObjectIds"); ids.is_object())
        for (const auto& [type, id] : ids.items())
            if (id.is_string()) s.social.requestObjectIds[type] = id.get<std::string>();

    const json& games = member(j, "gameServices");
    text(games, "leaderboardId", s.gameServices.leaderboardId);
    text(games, "probeHost", s.gameServices.probeHost);
    if (const json& port = member(games, "probePort"); port.is_number_integer()) {
        // Range-checked as 64 bits before narrowing: 70000 is dropped and the default port 80
        // stays.
        const auto n = port.get<std::int64_t>();
        if (n >= 1 && n <= 65535) s.gameServices.probePort = static_cast<int>(n);
    }
    return s;
}

}  // namespace

const OlderBackendSettings& OlderBackendSettings::get() {
    if (!slot()) slot() = std::make_unique<OlderBackendSettings>(readFile());
    return *slot();
}

void OlderBackendSettings::set(OlderBackendSettings settings) {
    slot() = std::make_unique<OlderBackendSettings>(std::move(settings));
}

void OlderBackendSettings::reset() {
    slot().reset();
}

// Falls back at call time, so the stored settings keep showing that the field was empty.
std::string OlderBackendSettings::pushApplicationId() const {
    return push.applicationId.empty() ? pushAppId() : push.applicationId;
}
