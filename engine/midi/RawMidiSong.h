#pragma once
// A Standard MIDI File as it is stored: delta times, running status resolved.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RawMidiEvent {
    std::uint32_t delta = 0;          // ticks after the previous event of the track
    std::uint8_t status = 0;          // 0x80-0xEF channel message, 0xF0/0xF7 sysex, 0xFF meta,
                                      // other 0xF1-0xFE: a system message (no place in a file)
    std::uint8_t metaType = 0;        // meta events only
    std::uint8_t data1 = 0;           // channel and system messages: first data byte
    std::uint8_t data2 = 0;           // second data byte, 0 where the message has none
    std::uint32_t payloadOffset = 0;  // meta and sysex: where the bytes after the length
    std::uint32_t payloadLength = 0;  // lie in RawMidiSong::bytes
};

struct RawMidiTrack {
    std::vector<RawMidiEvent> events;  // in file order, ending at the end-of-track event if any
};

struct RawMidiSong {
    std::uint16_t format = 0;           // 0, 1 or 2
    std::uint16_t ticksPerQuarter = 0;  // never 0
    std::vector<RawMidiTrack> tracks;   // one per "MTrk" chunk, in file order
    std::vector<std::string> warnings;  // what was absorbed (damage the reader read past)
    std::vector<std::uint8_t> bytes;    // the file, which the events' payloads point into

    // The bytes of a meta or sysex event.
    std::string_view payload(const RawMidiEvent& e) const {
        return {reinterpret_cast<const char*>(bytes.data()) + e.payloadOffset, e.payloadLength};
    }
};

}  // namespace engine
