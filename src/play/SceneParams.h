#pragma once
// The parameters of the scene changes around the play screen, as the JSON
// that scene changes carry (`params` of Storyboard::gotoScene):
//
//   "KeylarkScreen" <- PlayParams     {"songData": <SongEntry>, "preview": true}
//   "ResultScene"   <- ResultParams   {"songData": <SongEntry>, "score": 1250,
//                                      "onTime": 0.8, "noteHit": 1}
//   "SongBookScene" <- SongBookParams {"focusToSong": <SongEntry>}, or none
//
// Reading is forgiving: a field that is missing or of another type keeps its
// default, so a scene can tell "not given" from a value.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "frame/Records.h"

namespace scenes {
inline constexpr const char* play = "KeylarkScreen";
inline constexpr const char* result = "ResultScene";
inline constexpr const char* songBook = "SongBookScene";
}  // namespace scenes

// One play of one song.
struct PlayParams {
    // With `difficult` set: 0 practice, 1 to 3. Every caller gives it; the
    // play screen returns to the song book without it.
    std::optional<SongEntry> songData;
    bool preview = false;  // the song plays itself as a demonstration
};

// A graded play, for the result screen.
struct ResultParams {
    std::optional<SongEntry> songData;  // the song played, `difficult` 1 to 3
    std::int64_t score = 0;             // before bonuses
    double onTime = 0;                  // average timing, 0 to 1
    double noteHit = 0;                 // notes hit per release, 0 to 1
    // Sent alone by the return from the leaderboard.
    std::optional<bool> skipEffect;
};

// The song book: with `focusToSong` it opens the difficulty panel for it.
struct SongBookParams {
    std::optional<SongEntry> focusToSong;
};

void to_json(nlohmann::json& j, const PlayParams& p);
void from_json(const nlohmann::json& j, PlayParams& p);
void to_json(nlohmann::json& j, const ResultParams& p);
void from_json(const nlohmann::json& j, ResultParams& p);
void to_json(nlohmann::json& j, const SongBookParams& p);
void from_json(const nlohmann::json& j, SongBookParams& p);

// The parameters of a scene change, whatever shape they came in: null, or
// anything that is not an object, reads as all defaults.
template <typename T>
T readParams(const nlohmann::json& j) {
    T out;
    if (j.is_object()) from_json(j, out);
    return out;
}
