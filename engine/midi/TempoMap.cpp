/*
 * Turns a song's tempo events into segments, each holding the tick and the millisecond at which a
 * tempo starts. The constructor appends them in tick order and calls msAt on those already stored
 * to place the next, so building and lookup share one formula.
 */
#include "engine/midi/TempoMap.h"

#include <algorithm>

namespace engine {

TempoMap TempoMap::forSong(const MidiSong& song) {
    return TempoMap(song, nullptr);
}

TempoMap TempoMap::forTrack(const MidiSong& song, std::size_t track) {
    if (song.format == 2 && track < song.tracks.size()) return TempoMap(song, &song.tracks[track]);
    return forSong(song);
}

TempoMap::TempoMap(const MidiSong& song, const MidiTrack* only)
    : ticksPerQuarter_(song.ticksPerQuarter ? song.ticksPerQuarter : 1) {
    std::vector<MidiTempo> tempos;
    auto gather = [&](const MidiTrack& track) {
        for (const MidiEvent& e : track.events)
            if (auto* t = std::get_if<MidiTempo>(&e)) tempos.push_back(*t);
    };
    if (only)
        gather(*only);
    else
        for (const MidiTrack& track : song.tracks)
            gather(track);
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const MidiTempo& a, const MidiTempo& b) { return a.tick < b.tick; });

    segments_.push_back({0, 0.0, kDefaultTempo});
    for (const MidiTempo& t : tempos) {
        Segment& last = segments_.back();
        if (t.tick <= last.tick) {  // same tick: the later change replaces the earlier
            last.microsecondsPerQuarter = t.microsecondsPerQuarter;
            continue;
        }
        // At 480 ticks per quarter and the default tempo, a change at tick 960 starts at 960 *
        // 500000 / (1000 * 480) = 1000 ms.
        segments_.push_back({t.tick, msAt(t.tick), t.microsecondsPerQuarter});
    }
}

double TempoMap::msAt(std::int64_t tick) const {
    if (tick <= 0) return 0.0;
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](std::int64_t t, const Segment& s) { return t < s.tick; });
    // after is never begin(): the first segment is at tick 0 and tick is above 0 here.
    const Segment& s = *(after - 1);
    return s.ms + double(tick - s.tick) * s.microsecondsPerQuarter / (1000.0 * ticksPerQuarter_);
}

}  // namespace engine
