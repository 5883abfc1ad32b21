#pragma once
// A song's notes with times in milliseconds, over its tempo map.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/midi/MidiSong.h"

namespace engine {

struct MidiScoreNote {
    double startMs = 0;
    double durationMs = 0;
    std::uint8_t channel = 0;
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
};

struct MidiScoreTrack {
    std::optional<std::string> name;
    std::vector<MidiScoreNote> notes;  // in the track's order
};

struct MidiScore {
    std::vector<MidiScoreTrack> tracks;  // in file order
};

MidiScore toMilliseconds(const MidiSong& song);

// One track of toMilliseconds(song); an index past the last track gives an empty one.
MidiScoreTrack trackToMilliseconds(const MidiSong& song, std::size_t track);

}  // namespace engine
