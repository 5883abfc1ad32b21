/*
 * Translates scene parameters to and from JSON. Optional fields are written only when set, and the
 * readers check each value's type before converting it, so a wrong type does not throw here.
 */
#include "play/SceneParams.h"

using nlohmann::json;

namespace {

std::optional<SongEntry> songOf(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return std::nullopt;
    return it->get<SongEntry>();
}

template <typename T>
void readNumber(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    // A missing or non-numeric value leaves out untouched, which is how the struct's default
    // survives.
    if (it != j.end() && it->is_number()) out = it->get<T>();
}

}  // namespace

void to_json(json& j, const PlayParams& p) {
    // Starting from an empty object makes parameters with nothing set come out as {} and not null.
    j = json::object();
    if (p.songData) j["songData"] = *p.songData;
    if (p.preview) j["preview"] = true;
}

void from_json(const json& j, PlayParams& p) {
    p.songData = songOf(j, "songData");
    auto it = j.find("preview");
    // Unlike the numbers, this is assigned in every case: anything but a JSON true reads as false.
    p.preview = it != j.end() && it->is_boolean() && it->get<bool>();
}

void to_json(json& j, const ResultParams& p) {
    j = json::object();
    if (p.songData) j["songData"] = *p.songData;
    j["score"] = p.score;
    j["onTime"] = p.onTime;
    j["noteHit"] = p.noteHit;
    // Written even when false, since unset and false are different states.
    if (p.skipEffect) j["skipEffect"] = *p.skipEffect;
}

void from_json(const json& j, ResultParams& p) {
    p.songData = songOf(j, "songData");
    readNumber(j, "score", p.score);
    readNumber(j, "onTime", p.onTime);
    readNumber(j, "noteHit", p.noteHit);
    if (auto it = j.find("skipEffect"); it != j.end() && it->is_boolean())
        p.skipEffect = it->get<bool>();
}

void to_json(json& j, const SongBookParams& p) {
    j = json::object();
    if (p.focusToSong) j["focusToSong"] = *p.focusToSong;
}

void from_json(const json& j, SongBookParams& p) {
    p.focusToSong = songOf(j, "focusToSong");
}
