#pragma once
// Standard MIDI File reader (formats 0, 1 and 2), written for bytes from outside:
// every read is bounds-checked. A file whose header is unusable is refused with a
// message; damage inside a track (a bad event, a chunk longer than the file) ends
// that track where it happens and is noted in the song's warnings.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/midi/MidiResult.h"
#include "engine/midi/MidiSong.h"
#include "engine/midi/RawMidiSong.h"

namespace engine {

// Larger inputs are refused before anything is read; song files are far smaller.
inline constexpr std::size_t kMaxMidiFileBytes = 8u * 1024 * 1024;

MidiResult<RawMidiSong> parseMidi(std::span<const std::uint8_t> bytes);

// Absolute ticks; note-ons and note-offs paired per channel and pitch, first in
// first out; a note-on of velocity 0 ends a note; a note still sounding when its
// track ends lasts to the track's end.
MidiSong toAbsoluteTimes(const RawMidiSong& raw);

// parseMidi, then toAbsoluteTimes.
MidiResult<MidiSong> readMidi(std::span<const std::uint8_t> bytes);

}  // namespace engine
