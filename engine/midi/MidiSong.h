#pragma once
// A song in absolute ticks, notes paired: what players of a song file read.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct MidiNote {
    std::int64_t tick = 0;      // start
    std::int64_t duration = 0;  // ticks, 0 or more
    std::uint8_t channel = 0;   // 0-15
    std::uint8_t pitch = 0;     // 0-127
    std::uint8_t velocity = 0;  // 1-127
    bool operator==(const MidiNote&) const = default;
};

struct MidiTrackName {
    std::int64_t tick = 0;
    std::string text;  // bytes as stored
    bool operator==(const MidiTrackName&) const = default;
};

struct MidiTempo {
    std::int64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = 0;  // never 0
    bool operator==(const MidiTempo&) const = default;
};

struct MidiControlChange {
    std::int64_t tick = 0;
    std::uint8_t channel = 0;
    std::uint8_t controller = 0;
    std::uint8_t value = 0;
    bool operator==(const MidiControlChange&) const = default;
};

// Everything else a file holds (program changes, pitch bends, sysex, other meta
// events) plays no part and is left out.
using MidiEvent = std::variant<MidiNote, MidiTrackName, MidiTempo, MidiControlChange>;

struct MidiTrack {
    std::vector<MidiEvent> events;  // in file order; a note stands where its note-on stood
    std::int64_t endTick = 0;       // the end-of-track event's tick (else the last event's)

    // The text of the first track-name event.
    std::optional<std::string> name() const {
        for (const MidiEvent& e : events)
            if (auto* n = std::get_if<MidiTrackName>(&e)) return n->text;
        return std::nullopt;
    }
};

struct MidiSong {
    std::uint16_t format = 0;
    std::uint16_t ticksPerQuarter = 0;
    std::vector<MidiTrack> tracks;
    std::vector<std::string> warnings;
};

}  // namespace engine
