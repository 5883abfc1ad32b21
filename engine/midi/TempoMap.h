#pragma once
// Ticks to milliseconds over a song's tempo changes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/midi/MidiSong.h"

namespace engine {

class TempoMap {
  public:
    // Until the first tempo change: 500000 microseconds per quarter note (120 bpm).
    static constexpr std::uint32_t kDefaultTempo = 500000;

    // The tempo changes of every track, gathered in file order; of several at one
    // tick the last counts. In a format-2 file each track keeps its own tempo:
    // forTrack then takes only that track's changes.
    static TempoMap forSong(const MidiSong& song);
    static TempoMap forTrack(const MidiSong& song, std::size_t track);

    // Milliseconds from tick 0 (ticks below 0 count as 0).
    double msAt(std::int64_t tick) const;

    struct Segment {
        std::int64_t tick;
        double ms;
        std::uint32_t microsecondsPerQuarter;
    };
    const std::vector<Segment>& segments() const { return segments_; }

  private:
    TempoMap(const MidiSong& song, const MidiTrack* only);

    std::uint16_t ticksPerQuarter_;
    std::vector<Segment> segments_;  // by tick, the first at tick 0
};

}  // namespace engine
