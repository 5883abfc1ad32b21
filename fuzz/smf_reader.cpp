// Song files come from downloads: every byte string must be read or refused,
// and what is read must hold together.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/midi/MidiReader.h"
#include "engine/midi/MidiScore.h"

namespace {

// Traps rather than asserts, so a broken rule stops the fuzzer even in a build with NDEBUG.
void require(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::MidiResult<engine::RawMidiSong> raw = engine::parseMidi({data, size});
    if (!raw) {
        require(!raw.error().empty());
        return 0;
    }
    // Ticks have no length in time without a positive division, and the call on track 0 at the end
    // needs a track to exist.
    require(raw->ticksPerQuarter > 0 && !raw->tracks.empty());

    const engine::MidiSong song = engine::toAbsoluteTimes(raw.value());
    require(song.tracks.size() == raw->tracks.size());
    for (const engine::MidiTrack& track : song.tracks) {
        for (const engine::MidiEvent& e : track.events) {
            if (auto* n = std::get_if<engine::MidiNote>(&e)) {
                require(n->tick >= 0 && n->duration >= 0 && n->tick + n->duration <= track.endTick);
                // In MIDI a note-on with velocity 0 is a release, so a note holding velocity 0
                // would be a release taken for a start.
                require(n->channel < 16 && n->pitch < 128 && n->velocity > 0 && n->velocity < 128);
            } else if (auto* t = std::get_if<engine::MidiTempo>(&e)) {
                require(t->microsecondsPerQuarter > 0 && t->tick <= track.endTick);
            }
        }
    }

    const engine::MidiScore score = engine::toMilliseconds(song);
    require(score.tracks.size() == song.tracks.size());
    for (const engine::MidiScoreTrack& track : score.tracks)
        for (const engine::MidiScoreNote& n : track.notes)
            require(std::isfinite(n.startMs) && n.startMs >= 0 && n.durationMs >= 0);
    // The result is dropped, as the call only has to return cleanly. Track 0 exists because the
    // raw song had tracks and the counts matched.
    engine::trackToMilliseconds(song, 0);
    return 0;
}
