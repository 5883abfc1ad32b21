#pragma once
// Hand-built Standard MIDI File bytes for the reader's tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace smfbytes {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk whose length field says `claimed` (by default the body's true length).
inline Bytes chunk(const char* type, const Bytes& body, std::int64_t claimed = -1) {
    Bytes b(type, type + 4);
    put32(b, claimed < 0 ? std::uint32_t(body.size()) : std::uint32_t(claimed));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
    return chunk("MThd",
                 {std::uint8_t(format >> 8), std::uint8_t(format), std::uint8_t(tracks >> 8),
                  std::uint8_t(tracks), std::uint8_t(division >> 8), std::uint8_t(division)});
}

inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// A whole file; each track body gets its chunk header (and no end-of-track event
// of its own: add kEnd where wanted).
inline Bytes file(std::uint16_t format, std::uint16_t division,
                  std::initializer_list<Bytes> tracks) {
    Bytes out = header(format, std::uint16_t(tracks.size()), division);
    for (const Bytes& t : tracks) {
        Bytes c = chunk("MTrk", t);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

}  // namespace smfbytes
