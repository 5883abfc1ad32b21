#include "engine/midi/MidiReader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/midi/SmfBytes.h"

namespace engine {

void PrintTo(const MidiNote& n, std::ostream* os) {
    *os << "note{" << n.tick << ", " << n.duration << ", ch " << int(n.channel) << ", "
        << int(n.pitch) << ", v" << int(n.velocity) << "}";
}
void PrintTo(const MidiTrackName& n, std::ostream* os) {
    *os << "name{" << n.tick << ", \"" << n.text << "\"}";
}
void PrintTo(const MidiTempo& t, std::ostream* os) {
    *os << "tempo{" << t.tick << ", " << t.microsecondsPerQuarter << "}";
}
void PrintTo(const MidiControlChange& c, std::ostream* os) {
    *os << "cc{" << c.tick << ", ch " << int(c.channel) << ", " << int(c.controller) << ", "
        << int(c.value) << "}";
}

namespace {

using namespace smfbytes;

std::vector<MidiNote> notesOf(const MidiTrack& track) {
    std::vector<MidiNote> notes;
    for (const MidiEvent& e : track.events)
        if (auto* n = std::get_if<MidiNote>(&e)) notes.push_back(*n);
    return notes;
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

// One format-0 track at 96 ticks per quarter note.
Bytes single(const Bytes& body) {
    return file(0, 96, {body});
}

MidiNote note(std::int64_t tick, std::int64_t duration, std::uint8_t pitch,
              std::uint8_t velocity = 0x40, std::uint8_t channel = 0) {
    return {tick, duration, channel, pitch, velocity};
}

struct TrackCase {
    const char* name;
    Bytes bytes;
    std::vector<MidiNote> notes;  // of the first track
    std::int64_t endTick;
    const char* warning;  // a part of one warning, or nullptr for none at all
};

const Bytes kOnOff = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};  // 60 for 96 ticks

std::vector<TrackCase> trackCases() {
    return {
        {"running status, velocity 0 as note-off",
         single(cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0x3E, 0x40, 0x60, 0x3E, 0x00},
                     kEnd})),
         {note(0, 96, 60), note(96, 96, 62)},
         192,
         nullptr},
        {"VLQ of 2 bytes",
         single(cat({{0x81, 0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x80, 0x3C, 0x00}, kEnd})),
         {note(128, 128, 60)},
         256,
         nullptr},
        {"VLQ of 3 bytes",
         single(cat({{0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x00, 0x80, 0x3C, 0x00}, kEnd})),
         {note(0, 16384, 60)},
         16384,
         nullptr},
        {"VLQ of 4 bytes",
         single(cat({{0x00, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00}, kEnd})),
         {note(0, 0x0FFFFFFF, 60)},
         0x0FFFFFFF,
         nullptr},
        {"VLQ of 5 bytes ends the track",
         single(cat({kOnOff,
                     {0x00, 0x90, 0x3E, 0x40, 0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 0x3E, 0x00},
                     kEnd})),
         {note(0, 96, 60), note(96, 0, 62)},
         96,
         "longer than 4 bytes"},
        {"note-on of velocity 0 ends a note",
         single(cat({{0x00, 0x90, 0x3C, 0x50, 0x60, 0x90, 0x3C, 0x00}, kEnd})),
         {note(0, 96, 60, 0x50)},
         96,
         nullptr},
        {"overlapping notes of one pitch pair first in first out",
         single(cat({{0x00, 0x90, 0x3C, 0x10, 0x30, 0x90, 0x3C, 0x20, 0x30, 0x80, 0x3C, 0x00, 0x30,
                      0x80, 0x3C, 0x00},
                     kEnd})),
         {note(0, 96, 60, 0x10), note(48, 96, 60, 0x20)},
         144,
         nullptr},
        {"channels pair apart",
         single(cat({{0x00, 0x90, 0x3C, 0x40, 0x00, 0x91, 0x3C, 0x41, 0x60, 0x81, 0x3C, 0x00, 0x60,
                      0x80, 0x3C, 0x00},
                     kEnd})),
         {note(0, 192, 60), note(0, 96, 60, 0x41, 1)},
         192,
         nullptr},
        {"a note unterminated lasts to the end of its track",
         single({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40, 0x60, 0x80, 0x3E, 0x00, 0x83, 0x00,
                 0xFF, 0x2F, 0x00}),
         {note(0, 480, 60), note(0, 96, 62)},
         480,
         nullptr},
        {"a note-off with nothing sounding is ignored",
         single(cat({{0x00, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x3C, 0x00}, kOnOff, kEnd})),
         {note(0, 96, 60)},
         96,
         nullptr},
        {"system messages are skipped with their data bytes, their delta kept",
         single(cat({{0x10, 0xF8, 0x00, 0xF1, 0x7F, 0x00, 0xF2, 0x7F, 0x7F, 0x00, 0xF3, 0x7F,
                      0x00, 0xF6, 0x10, 0xFE, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00},
                     kEnd})),
         {note(32, 96, 60)},
         128,
         "6 system messages"},
        {"running status goes on after meta and sysex events",
         single(cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x01,
                      0x01, 'a',  0x00, 0x3E, 0x40, 0x60, 0x3E, 0x00, 0x00, 0xF0,
                      0x02, 0x7E, 0xF7, 0x00, 0x40, 0x40, 0x60, 0x40, 0x00},
                     kEnd})),
         {note(0, 96, 60), note(96, 96, 62), note(192, 96, 64)},
         288,
         nullptr},
        {"a data byte without any status ends the track",
         single(cat({{0x00, 0x3C, 0x40}, kOnOff, kEnd})),
         {},
         0,
         "data byte without a status byte"},
        {"a status byte in place of a data byte ends the track",
         single(cat({kOnOff, {0x00, 0x90, 0x3E, 0x90, 0x40}, kEnd})),
         {note(0, 96, 60)},
         96,
         "status byte where a data byte belongs"},
        {"an event cut by the end of the chunk",
         single(cat({kOnOff, {0x00, 0xFF, 0x03, 0x05, 'a'}})),
         {note(0, 96, 60)},
         96,
         "ends inside an event"},
        {"no end-of-track event", single(kOnOff), {note(0, 96, 60)}, 96, "no end-of-track event"},
        {"events after the end of track are ignored",
         single(cat({kOnOff, kEnd, kOnOff})),
         {note(0, 96, 60)},
         96,
         "after its end-of-track event"},
        {"a track chunk claiming 4 GB is read as far as the file goes",
         cat({header(0, 1, 96), chunk("MTrk", cat({kOnOff, kEnd}), 0xFFFFFFFF)}),
         {note(0, 96, 60)},
         96,
         "claims 4294967295 bytes but the file holds only 12"},
        {"unknown chunks are skipped",
         cat({header(0, 1, 96), chunk("XFIH", {1, 2, 3}), chunk("MTrk", cat({kOnOff, kEnd}))}),
         {note(0, 96, 60)},
         96,
         "chunk \"XFIH\" at byte 14 is not a track"},
        {"stray bytes after the last chunk",
         cat({single(cat({kOnOff, kEnd})), {0x2A}}),
         {note(0, 96, 60)},
         96,
         "1 stray byte after the last chunk"},
        {"a tempo of 0 is ignored",
         single(cat({{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, kOnOff, kEnd})),
         {note(0, 96, 60)},
         96,
         "0 microseconds per quarter note"},
    };
}

TEST(MidiReader, TracksReadAndPairedOrDamageAbsorbed) {
    for (const TrackCase& c : trackCases()) {
        SCOPED_TRACE(c.name);
        MidiResult<MidiSong> song = readMidi(c.bytes);
        ASSERT_TRUE(song.ok()) << song.error();
        ASSERT_EQ(song->tracks.size(), 1u);
        EXPECT_EQ(notesOf(song->tracks[0]), c.notes);
        EXPECT_EQ(song->tracks[0].endTick, c.endTick);
        if (c.warning)
            EXPECT_TRUE(anyContains(song->warnings, c.warning)) << joined(song->warnings);
        else
            EXPECT_TRUE(song->warnings.empty()) << joined(song->warnings);
    }
}

TEST(MidiReader, RefusesWhatIsNoUsableFile) {
    const Bytes track = chunk("MTrk", cat({kOnOff, kEnd}));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty file", {}, "not a Standard MIDI File"},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'i', 'd', 'i'}, "not a Standard MIDI File"},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "cut short"},
        {"header length below 6", cat({chunk("MThd", {0, 0, 0, 1, 0}), {0}, track}),
         "too short (5 bytes"},
        {"header longer than the file",
         cat({{'M', 'T', 'h', 'd', 0, 0, 3, 0xE8, 0, 0, 0, 1, 0, 96}}), "runs past the end"},
        {"format 3", cat({header(3, 1, 96), track}), "format 3"},
        {"SMPTE division", cat({header(1, 1, 0xE728), track}), "SMPTE"},
        {"division 0", cat({header(1, 1, 0), track}), "0 ticks per quarter note"},
        {"no track chunk", cat({header(1, 1, 96), chunk("XFIH", {1})}), "no track"},
        {"too large", Bytes(kMaxMidiFileBytes + 1, 0), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiResult<RawMidiSong> raw = parseMidi(c.bytes);
        ASSERT_FALSE(raw.ok());
        EXPECT_NE(raw.error().find(c.error), std::string::npos) << raw.error();
        EXPECT_FALSE(readMidi(c.bytes).ok());
    }
}

// Two tracks with every kind of event the reader gives, plus some it leaves out.
Bytes richFile(std::uint16_t format = 1) {
    return file(format, 480,
                {cat({{0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd'},
                      {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                      {0x00, 0xC0, 0x05},        // program change: left out
                      {0x00, 0xB0, 0x40, 0x7F},  // pedal down
                      {0x00, 0x90, 0x3C, 0x40},  // note, ended below
                      {0x00, 0xFF, 0x03, 0x02, 'N', '2'},
                      {0x00, 0xE0, 0x00, 0x40},              // pitch bend: left out
                      {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7},  // sysex: left out
                      {0x83, 0x60, 0xB0, 0x40, 0x00},        // 480: pedal up
                      {0x00, 0x80, 0x3C, 0x00},
                      {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90},
                      {0x10, 0xFF, 0x2F, 0x00}}),
                 cat({{0x00, 0x99, 0x24, 0x64, 0x78, 0x89, 0x24, 0x00}, kEnd})});
}

TEST(MidiReader, KeepsEventsInFileOrderWithAbsoluteTicks) {
    MidiResult<MidiSong> song = readMidi(richFile());
    ASSERT_TRUE(song.ok()) << song.error();
    EXPECT_TRUE(song->warnings.empty()) << joined(song->warnings);
    EXPECT_EQ(song->format, 1);
    EXPECT_EQ(song->ticksPerQuarter, 480);
    ASSERT_EQ(song->tracks.size(), 2u);

    const std::vector<MidiEvent> lead = {
        MidiTrackName{0, "Lead"},    MidiTempo{0, 500000},   MidiControlChange{0, 0, 64, 127},
        MidiNote{0, 480, 0, 60, 64}, MidiTrackName{0, "N2"}, MidiControlChange{480, 0, 64, 0},
        MidiTempo{480, 250000},
    };
    EXPECT_EQ(song->tracks[0].events, lead);
    EXPECT_EQ(song->tracks[0].endTick, 496);
    EXPECT_EQ(song->tracks[0].name(), "Lead");

    EXPECT_EQ(song->tracks[1].events, (std::vector<MidiEvent>{MidiNote{0, 120, 9, 36, 100}}));
    EXPECT_EQ(song->tracks[1].name(), std::nullopt);
}

TEST(MidiReader, RawSongKeepsWhatIsStored) {
    MidiResult<RawMidiSong> raw = parseMidi(richFile(2));
    ASSERT_TRUE(raw.ok()) << raw.error();
    EXPECT_EQ(raw->format, 2);
    EXPECT_EQ(raw->ticksPerQuarter, 480);
    ASSERT_EQ(raw->tracks.size(), 2u);
    const std::vector<RawMidiEvent>& events = raw->tracks[0].events;
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events[0].status, 0xFF);
    EXPECT_EQ(events[0].metaType, 0x03);
    EXPECT_EQ(raw->payload(events[0]), "Lead");
    EXPECT_EQ(events[2].status, 0xC0);
    EXPECT_EQ(events[2].data1, 0x05);
    EXPECT_EQ(events[7].status, 0xF0);
    EXPECT_EQ(raw->payload(events[7]), "\x7E\x7F\xF7");
    EXPECT_EQ(events[8].delta, 480u);
    EXPECT_EQ(events[8].status, 0xB0);
    EXPECT_EQ(events[8].data1, 0x40);
    EXPECT_EQ(events[11].metaType, 0x2F);
    EXPECT_EQ(events[11].delta, 16u);
}

// A file of thousands of tracks, each damaged: every track is kept, every note of
// a track ends with it, and the warnings stay few.
TEST(MidiReader, ManyDamagedTracksKeepTheirNotesAndFewWarnings) {
    const std::uint16_t count = 5000;
    Bytes bytes = header(1, count, 96);
    for (std::uint16_t t = 0; t < count; ++t) {
        const Bytes c = chunk("MTrk", {0x00, std::uint8_t(0x90 | (t % 16)), std::uint8_t(t % 128),
                                       0x40, 0x60, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00});
        bytes.insert(bytes.end(), c.begin(), c.end());
    }
    MidiResult<MidiSong> song = readMidi(bytes);
    ASSERT_TRUE(song.ok()) << song.error();
    ASSERT_EQ(song->tracks.size(), count);
    for (std::uint16_t t = 0; t < count; ++t) {
        const MidiNote expected{0, 96, std::uint8_t(t % 16), std::uint8_t(t % 128), 0x40};
        ASSERT_EQ(notesOf(song->tracks[t]), std::vector<MidiNote>{expected}) << t;
    }
    EXPECT_LE(song->warnings.size(), 51u);
    EXPECT_EQ(song->warnings.back(), "further warnings left out");
}

// Every cut of a good file is refused or read into notes that fit their track.
TEST(MidiReader, EveryPrefixOfAFileIsReadOrRefused) {
    const Bytes whole = richFile();
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        const std::span<const std::uint8_t> prefix(whole.data(), n);
        MidiResult<MidiSong> song = readMidi(prefix);
        if (!song.ok()) {
            EXPECT_FALSE(song.error().empty());
            continue;
        }
        for (const MidiTrack& track : song->tracks) {
            for (const MidiNote& nt : notesOf(track)) {
                EXPECT_GE(nt.duration, 0);
                EXPECT_LE(nt.tick + nt.duration, track.endTick);
            }
        }
        if (n < whole.size()) {
            EXPECT_FALSE(song->warnings.empty());
        }
    }
}

}  // namespace
}  // namespace engine
