/*
 * Reads a MIDI file in two passes. parseMidi checks the header, walks the chunks and lets a
 * TrackReader cut each track into raw events with delta times, whose payloads are offsets into the
 * song's own copy of the bytes. toAbsoluteTimes then sums the deltas into ticks, pairs note-ons
 * with note-offs and keeps only notes, control changes, track names and tempos. Header errors end
 * the reading with a MidiError, while damage in a track adds a warning and keeps the events read
 * before it. Both passes share one capped warning list.
 */
#include "engine/midi/MidiReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace engine {
namespace {

// Each byte that is shifted is widened to unsigned first, since a byte of 0x80 or more moved up 24
// bits would not fit a signed int. The caller guarantees four readable bytes.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// High byte first: 0x01 0xE0 gives 480.
std::uint16_t be16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}

// A damaged file can be damaged everywhere: say the first few things only.
constexpr std::size_t kMaxWarnings = 50;

// The closing notice becomes entry 51. After that the size matches neither branch, so the list
// stops growing.
void addWarning(std::vector<std::string>& warnings, std::string text) {
    if (warnings.size() < kMaxWarnings)
        warnings.push_back(std::move(text));
    else if (warnings.size() == kMaxWarnings)
        warnings.push_back("further warnings left out");
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A chunk type for a message: printable ASCII as is, other bytes as \xNN.
std::string chunkTypeText(const std::uint8_t* p) {
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    for (int k = 0; k < 4; ++k) {
        if (p[k] >= 0x20 && p[k] < 0x7F) {
            text += char(p[k]);
        } else {
            text += "\\x";
            text += hex[p[k] >> 4];
            text += hex[p[k] & 0xF];
        }
    }
    return text;
}

// Data bytes that a system message carries on the wire.
int systemDataBytes(std::uint8_t status) {
    // Callers ask only about statuses other than 0xF0, 0xF7 and 0xFF, which carry a length of
    // their own.
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 1;
        case 0xF2:
            return 2;
        default:
            return 0;
    }
}

// Walks the bytes of one track with the cursor i_. No step moves it past n_, so n_ - i_ never
// wraps below zero and can serve as the count of bytes left. base_ is the track data's place in
// the file, which turns cursor positions into file offsets for messages and payloads.
class TrackReader {
  public:
    TrackReader(const std::uint8_t* data, std::size_t size, std::size_t fileOffset,
                std::size_t trackNumber, std::vector<std::string>& warnings)
        : p_(data), n_(size), base_(fileOffset), number_(trackNumber), warnings_(warnings) {}

    void read(RawMidiTrack& out) {
        // Songs average three to four bytes an event.
        out.events.reserve(n_ / 4 + 1);
        // Only channel messages set the running status, and nothing clears it: files
        // in the wild go on with it after meta and sysex events.
        std::uint8_t running = 0;
        std::size_t systemMessages = 0;
        bool ended = false;
        while (i_ < n_ && !ended) {
            // Failures are reported at the event's first delta byte, not at the byte that broke
            // it.
            const std::size_t start = i_;
            RawMidiEvent ev;
            if (!readVlq(ev.delta, start)) break;
            if (i_ >= n_) {
                fail(kCut, start);
                break;
            }
            std::uint8_t status = p_[i_];
            // With running status the cursor stays put, because this byte is already the first
            // data byte of the event. A leading status byte is consumed.
            if (status & 0x80) {
                ++i_;
            } else if (running) {
                status = running;
            } else {
                fail("a data byte without a status byte", start);
                break;
            }
            ev.status = status;
            if (status < 0xF0) {
                // The mask drops bit 4, so 0xC0 and 0xD0 both become 0xC0 and take one data byte.
                // The other channel messages, such as 0x90, which becomes 0x80, take two.
                const int count = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change, aftertouch
                if (!readData(ev, count, start)) break;
                running = status;
            } else if (status == 0xFF) {
                if (i_ >= n_) {
                    fail(kCut, start);
                    break;
                }
                ev.metaType = p_[i_++];
                if (!readPayload(ev, start)) break;
                // Only the loop condition looks at this flag, so the end-of-track event itself is
                // still stored and its delta counts towards the track's length.
                ended = ev.metaType == 0x2F;
            } else if (status == 0xF0 || status == 0xF7) {
                if (!readPayload(ev, start)) break;
            } else {
                // The data bytes must be consumed to find the next event. The message is stored
                // too, which keeps its delta in the tick sum, and toAbsoluteTimes makes no event
                // of it.
                if (!readData(ev, systemDataBytes(status), start)) break;
                ++systemMessages;
            }
            out.events.push_back(std::move(ev));
        }
        // A failed track has already explained itself, so it gets no second warning about the
        // missing end event.
        if (ended && i_ < n_)
            warn(counted(n_ - i_, "byte after its end-of-track event is",
                         "bytes after its end-of-track event are") +
                 " ignored");
        else if (!ended && !failed_)
            warn("has no end-of-track event");
        if (systemMessages > 0)
            warn(counted(systemMessages, "system message", "system messages") +
                 " (0xF1-0xFE, which have no place in a file) ignored");
    }

  private:
    static constexpr const char* kCut = "the track ends inside an event";

    // Each byte adds seven bits, high part first, and a clear top bit marks the last one. 0x81
    // 0x48 gives 1 * 128 + 72 = 200. Four bytes hold 28 bits, so the value cannot overflow, and
    // out is written only on success.
    bool readVlq(std::uint32_t& out, std::size_t start) {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            if (i_ >= n_) return fail(kCut, start);
            const std::uint8_t c = p_[i_++];
            value = value << 7 | (c & 0x7F);
            if (!(c & 0x80)) {
                out = value;
                return true;
            }
        }
        return fail("a variable-length quantity longer than 4 bytes", start);
    }

    bool readData(RawMidiEvent& ev, int count, std::size_t start) {
        if (n_ - i_ < std::size_t(count)) return fail(kCut, start);
        // All data bytes are checked before any is stored or consumed. This also keeps data1 and
        // data2 at 127 or less, which the key table in toAbsoluteTimes relies on.
        for (int k = 0; k < count; ++k)
            if (p_[i_ + k] & 0x80) return fail("a status byte where a data byte belongs", start);
        if (count > 0) ev.data1 = p_[i_];
        if (count > 1) ev.data2 = p_[i_ + 1];
        i_ += count;
        return true;
    }

    bool readPayload(RawMidiEvent& ev, std::size_t start) {
        std::uint32_t length = 0;
        if (!readVlq(length, start)) return false;
        // Comparing with the bytes left avoids adding a length from the file to the cursor.
        if (length > n_ - i_) return fail(kCut, start);
        // Counted from the start of the file, not of the track, to match song.bytes. The size
        // limit in parseMidi keeps it within 32 bits.
        ev.payloadOffset = std::uint32_t(base_ + i_);
        ev.payloadLength = length;
        i_ += length;
        return true;
    }

    // Always false, so that callers can return it.
    bool fail(const char* what, std::size_t start) {
        failed_ = true;
        warn(std::string(what) + " at byte " + std::to_string(base_ + start) +
             "; the rest of the track is skipped");
        return false;
    }

    void warn(const std::string& what) {
        addWarning(warnings_, "track " + std::to_string(number_) + ": " + what);
    }

    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t base_;
    std::size_t number_;
    std::vector<std::string>& warnings_;
    std::size_t i_ = 0;
    bool failed_ = false;
};

// Whether a raw event becomes an event of the converted track.
bool isKept(const RawMidiEvent& e) {
    // Must accept at least every raw event that toAbsoluteTimes stores, as it sizes the reserve
    // there. Tempo events that are later rejected are counted too, which only reserves a little
    // more.
    const std::uint8_t kind = e.status & 0xF0;
    if (e.status < 0xF0) return (kind == 0x90 && e.data2 > 0) || kind == 0xB0;
    return e.status == 0xFF && (e.metaType == 0x03 || e.metaType == 0x51);
}

}  // namespace

MidiResult<RawMidiSong> parseMidi(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    const std::uint8_t* p = bytes.data();
    if (size > kMaxMidiFileBytes)
        return MidiError{"the file is too large for a song (" + std::to_string(size) +
                         " bytes, at most " + std::to_string(kMaxMidiFileBytes) + ")"};
    if (size < 4 || std::memcmp(p, "MThd", 4) != 0)
        return MidiError{"not a Standard MIDI File (it does not start with \"MThd\")"};
    // Eight bytes of chunk header and six of fields. The fixed reads below and the subtraction
    // size - 8 depend on this check.
    if (size < 14) return MidiError{"the MIDI header is cut short"};
    const std::uint32_t headerLength = be32(p + 4);
    if (headerLength < 6)
        return MidiError{"the MIDI header is too short (" + std::to_string(headerLength) +
                         " bytes, 6 expected)"};
    if (headerLength > size - 8) return MidiError{"the MIDI header runs past the end of the file"};

    RawMidiSong song;
    // The song owns a copy, so payload offsets stay usable after the caller's buffer is gone.
    song.bytes.assign(p, p + size);
    song.format = be16(p + 8);
    const std::uint16_t declaredTracks = be16(p + 10);
    const std::uint16_t division = be16(p + 12);
    if (song.format > 2)
        return MidiError{"unknown MIDI file format " + std::to_string(song.format)};
    if (division & 0x8000)
        return MidiError{"SMPTE time division (frames per second) is not supported"};
    if (division == 0) return MidiError{"the time division is 0 ticks per quarter note"};
    song.ticksPerQuarter = division;

    // The declared count is only a claim. Each chunk needs eight bytes of header, so a 100-byte
    // file that announces 65535 tracks reserves room for 12.
    song.tracks.reserve(std::min<std::size_t>(declaredTracks, size / 8));
    // Follows the stated length, so a header longer than six bytes has its extra bytes skipped.
    std::size_t pos = 8 + std::size_t(headerLength);
    while (pos < size) {
        if (size - pos < 8) {
            addWarning(song.warnings, counted(size - pos, "stray byte", "stray bytes") +
                                          " after the last chunk ignored");
            break;
        }
        const std::uint8_t* chunk = p + pos;
        const std::uint32_t claimed = be32(chunk + 4);
        // Clamping keeps the track reader inside the file. It also makes pos land exactly on size
        // after a chunk that claims too much, which ends the loop.
        const std::size_t length = std::min<std::size_t>(claimed, size - pos - 8);
        const bool isTrack = std::memcmp(chunk, "MTrk", 4) == 0;
        if (length < claimed)
            addWarning(song.warnings,
                       "chunk \"" + chunkTypeText(chunk) + "\" at byte " + std::to_string(pos) +
                           " claims " + std::to_string(claimed) +
                           " bytes but the file holds only " + std::to_string(length));
        if (isTrack) {
            // Added before the reader is built, so that size() is already this track's number,
            // counted from 1.
            song.tracks.emplace_back();
            TrackReader(chunk + 8, length, pos + 8, song.tracks.size(), song.warnings)
                .read(song.tracks.back());
        } else {
            addWarning(song.warnings, "chunk \"" + chunkTypeText(chunk) + "\" at byte " +
                                          std::to_string(pos) + " is not a track and is skipped");
        }
        pos += 8 + length;
    }

    if (song.tracks.empty()) return MidiError{"the MIDI file holds no track"};
    if (song.tracks.size() != declaredTracks)
        addWarning(song.warnings, "the header announces " +
                                      counted(declaredTracks, "track", "tracks") +
                                      " but the file holds " + std::to_string(song.tracks.size()));
    if (song.format == 0 && song.tracks.size() > 1)
        addWarning(song.warnings, "a format-0 file with more than one track");
    return song;
}

MidiSong toAbsoluteTimes(const RawMidiSong& raw) {
    MidiSong song;
    song.format = raw.format;
    song.ticksPerQuarter = raw.ticksPerQuarter;
    song.warnings = raw.warnings;
    song.tracks.reserve(raw.tracks.size());

    // Sounding notes per channel and pitch, oldest first: a singly linked queue
    // through the indices of the track's events. Only the keys a track used are
    // reset after it, so that a file of many small tracks costs no more than one.
    constexpr std::size_t kKeys = 16 * 128;
    // A key is channel * 128 + pitch, so channel 1, pitch 60 is 188. Head is the next note to end
    // and tail the place to append; both are -1 when nothing sounds.
    std::array<std::int32_t, kKeys> head;
    std::array<std::int32_t, kKeys> tail;
    std::array<bool, kKeys> used{};
    head.fill(-1);
    tail.fill(-1);
    std::vector<std::uint16_t> usedKeys;
    std::vector<std::int32_t> next;

    for (std::size_t t = 0; t < raw.tracks.size(); ++t) {
        const std::vector<RawMidiEvent>& events = raw.tracks[t].events;
        MidiTrack& track = song.tracks.emplace_back();
        track.events.reserve(std::count_if(events.begin(), events.end(), isKept));
        // Indexed by position in track.events. A raw event adds at most one converted event, so
        // the raw count is always enough.
        next.assign(events.size(), -1);
        std::size_t zeroTempos = 0;
        std::size_t badTempos = 0;
        std::int64_t tick = 0;

        for (const RawMidiEvent& ev : events) {
            // Added for every raw event, including those dropped below, or later events would move
            // forward in time.
            tick += ev.delta;
            if (ev.status < 0xF0) {
                const std::uint8_t kind = ev.status & 0xF0;
                const std::uint8_t channel = ev.status & 0x0F;
                if (kind == 0x90 && ev.data2 > 0) {
                    const auto index = std::int32_t(track.events.size());
                    // The duration stays 0 until a note-off or the end of the track fills it in.
                    // Storing the note now keeps events in order of their start.
                    track.events.emplace_back(MidiNote{tick, 0, channel, ev.data1, ev.data2});
                    const std::size_t key = std::size_t(channel) << 7 | ev.data1;
                    if (!used[key]) {
                        used[key] = true;
                        usedKeys.push_back(std::uint16_t(key));
                    }
                    if (tail[key] < 0)
                        head[key] = index;
                    else
                        next[tail[key]] = index;
                    tail[key] = index;
                } else if (kind == 0x80 || kind == 0x90) {
                    const std::size_t key = std::size_t(channel) << 7 | ev.data1;
                    // The oldest note ends first. Two note-ons of one key at ticks 0 and 100 with
                    // note-offs at 240 and 480 get the durations 240 and 380.
                    const std::int32_t index = head[key];
                    if (index < 0) continue;  // nothing sounds at this pitch
                    auto& note = std::get<MidiNote>(track.events[index]);
                    note.duration = tick - note.tick;
                    head[key] = next[index];
                    // An emptied queue must lose its tail too, or the next note-on would be linked
                    // behind an ended note and never reach head.
                    if (head[key] < 0) tail[key] = -1;
                } else if (kind == 0xB0) {
                    track.events.emplace_back(MidiControlChange{tick, channel, ev.data1, ev.data2});
                }
            } else if (ev.status == 0xFF) {
                if (ev.metaType == 0x03) {
                    track.events.emplace_back(MidiTrackName{tick, std::string(raw.payload(ev))});
                } else if (ev.metaType == 0x51) {
                    if (ev.payloadLength != 3) {
                        ++badTempos;
                        continue;
                    }
                    const std::uint8_t* b = raw.bytes.data() + ev.payloadOffset;
                    // High byte first, in microseconds per quarter note: 0x07 0xA1 0x20 is 458752
                    // + 41216 + 32 = 500000.
                    const std::uint32_t us = std::uint32_t(b[0]) << 16 | b[1] << 8 | b[2];
                    if (us == 0)
                        ++zeroTempos;
                    else
                        track.events.emplace_back(MidiTempo{tick, us});
                }
            }
        }

        track.endTick = tick;
        // Whatever is still queued lasts to the final tick. The queues must be empty again before
        // the next track, since the stored indices refer to this track's events only.
        for (std::uint16_t key : usedKeys) {
            for (std::int32_t index = head[key]; index >= 0; index = next[index]) {
                auto& note = std::get<MidiNote>(track.events[index]);
                note.duration = tick - note.tick;
            }
            head[key] = tail[key] = -1;
            used[key] = false;
        }
        usedKeys.clear();
        const auto where = [t] { return "track " + std::to_string(t + 1) + ": "; };
        if (zeroTempos > 0)
            addWarning(song.warnings, where() +
                                          counted(zeroTempos, "tempo change", "tempo changes") +
                                          " of 0 microseconds per quarter note ignored");
        if (badTempos > 0)
            addWarning(song.warnings, where() + counted(badTempos, "tempo event", "tempo events") +
                                          " not 3 bytes long ignored");
    }
    return song;
}

MidiResult<MidiSong> readMidi(std::span<const std::uint8_t> bytes) {
    MidiResult<RawMidiSong> raw = parseMidi(bytes);
    if (!raw) return MidiError{raw.error()};
    return toAbsoluteTimes(raw.value());
}

}  // namespace engine
