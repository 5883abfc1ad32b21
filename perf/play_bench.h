/*
 * Builds a synthetic song in memory, encodes it and leaves it on disk for a benchmark to load.
 * Notes gathered in tracks are turned into timed events, sorted, and written as delta times and
 * messages in length-prefixed chunks. The returned entry carries the file's path, so the file must
 * stay in place while the entry is in use.
 */
#pragma once
// Shared set-up of the song play benchmarks: a dense song written as a
// Standard MIDI File, and clean process-wide services on a manual clock.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/Directories.h"
#include "frame/Records.h"

namespace playbench {

// One named track of (tick, duration, pitch) notes on one channel.
struct Track {
    std::string name;
    int channel = 0;
    // Index i across ticks, durations and pitches is one note; adding through note() keeps the
    // three the same length.
    std::vector<std::int64_t> ticks, durations;
    std::vector<int> pitches;
    void note(std::int64_t t, std::int64_t d, int p) {
        ticks.push_back(t);
        durations.push_back(d);
        pitches.push_back(p);
    }
};

// Writes seven bits per byte, high group first, with the top bit set on all but the last. 480 is 3
// * 128 + 96, so it becomes 83 60 in hex. Ten bytes are enough for 64 bits.
inline void vlq(std::string& out, std::uint64_t v) {
    char buf[10];
    int n = 0;
    buf[n++] = char(v & 0x7F);
    while (v >>= 7)
        buf[n++] = char(0x80 | (v & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

inline std::string midiBytes(const std::vector<Track>& tracks, int tpq = 480) {
    auto be = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            s.push_back(char(v >> (8 * i)));
    };
    std::string out = "MThd";
    be(out, 6, 4);
    be(out, 1, 2);
    be(out, std::uint32_t(tracks.size()), 2);
    be(out, std::uint32_t(tpq), 2);
    for (const auto& t : tracks) {
        struct Ev {
            std::int64_t tick;
            // Breaks ties on one tick: name first, then releases, then starts. Otherwise a pitch
            // struck again just as it ends would be cut off by the old note's release.
            int order;
            std::string bytes;
        };
        std::vector<Ev> evs;
        std::string name = "\xFF\x03";
        vlq(name, t.name.size());
        evs.push_back({0, -1, name + t.name});
        for (std::size_t i = 0; i < t.ticks.size(); ++i) {
            evs.push_back({t.ticks[i], 1,
                           std::string{char(0x90 | t.channel), char(t.pitches[i]), char(100)}});
            evs.push_back({t.ticks[i] + t.durations[i], 0,
                           std::string{char(0x80 | t.channel), char(t.pitches[i]), char(0)}});
        }
        std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::string body;
        std::int64_t at = 0;
        for (const auto& e : evs) {
            // Sorting keeps this difference from going negative, which the unsigned cast would
            // turn into a huge delta.
            vlq(body, std::uint64_t(e.tick - at));
            at = e.tick;
            body += e.bytes;
        }
        // The explicit length is needed because the literal starts with a zero byte, which would
        // otherwise end the string at once.
        body += std::string("\x00\xFF\x2F\x00", 4);
        out += "MTrk";
        be(out, std::uint32_t(body.size()), 4);
        out += body;
    }
    return out;
}

// A dense song: a four-note chord every `gap` ticks over a running bass.
inline SongEntry writeDenseSong(const std::filesystem::path& dir, int steps, int gap) {
    Track melody{"melody", 0, {}, {}, {}}, bass{"piano", 1, {}, {}, {}};
    for (int i = 0; i < steps; ++i) {
        const std::int64_t t = std::int64_t(i) * gap;
        for (int k = 0; k < 4; ++k)
            melody.note(t, gap, 84 - 3 * k - (i % 5));
        bass.note(t, gap / 2, 40 + i % 12);
        bass.note(t + gap / 2, gap / 2, 47 + i % 12);
    }
    std::filesystem::create_directories(dir);
    const auto file = dir / "dense.mid";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file, std::ios::binary) << midiBytes({melody, bass});
    SongEntry s;
    s.songId = "dense";
    s.difficult = 3;
    s.extra["test"] = true;
    s.extra["path"] = file.string();
    return s;
}

inline std::filesystem::path scratch() {
    std::string dir =
        (std::filesystem::temp_directory_path() / "keylark-play-perf-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(dir.data())) return std::filesystem::temp_directory_path();
    return dir;
}

}  // namespace playbench
