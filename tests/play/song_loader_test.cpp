/*
 * Checks how a MIDI file becomes the play data of a song. Most tests write a small file with
 * MidiWriter, load it through SongLoader and compare steps, intro, pedal intervals and tempo map
 * with values worked out by hand in ticks. Melody notes form the steps, and accompaniment and
 * pedal are then assigned relative to those, so a file without a melody yields neither steps nor
 * intro. Loading also publishes the melody's instrument in the shared Application object, which is
 * why some tests set melodyId beforehand. The last test checks the same rules on real songs.
 */
#include <map>
#include <set>

#include "PlayFixture.h"
#include "play/SongLoader.h"

using playtest::MidiWriter;

namespace {

class SongLoaderTest : public playtest::PlayTest {
  protected:
    // Saves the file as a song and loads it through the normal path. A refusal is reported as a
    // test failure and an empty record is returned, so the caller can go on.
    SongPlayData load(const MidiWriter& midi) {
        auto r = SongLoader::loadSongFromMIDI(saveSong(midi));
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : SongPlayData{};
    }
};

// Reduces each step to the start ticks of its notes, in stored order, so a whole grouping compares
// in one line.
std::vector<std::vector<std::int64_t>> stepStarts(const SongPlayData& d) {
    std::vector<std::vector<std::int64_t>> out;
    for (const auto& s : d.melody) {
        out.emplace_back();
        for (const auto& n : s.notes)
            out.back().push_back(n.start);
    }
    return out;
}

// Sorted, so the comparison tells which notes were assigned and not the order in which they are
// kept.
std::vector<std::int64_t> starts(const std::vector<AccompanimentNote>& notes) {
    std::vector<std::int64_t> out;
    for (const auto& n : notes)
        out.push_back(n.start);
    std::sort(out.begin(), out.end());
    return out;
}

// A step takes the notes less than 12 ticks after its first note. The distance is not counted from
// the previous note: with 0, 8, 16 the last note is 8 after its neighbour but 16 after the first,
// so it opens a new step. With 0, 12, 13, 24 the note at 12 opens a step, 13 joins it, and 24 is
// again exactly 12 away.
TEST_F(SongLoaderTest, MelodyNotesGroupIntoStepsMeasuredFromTheStepsFirstNote) {
    struct Case {
        std::vector<std::int64_t> ticks;
        std::vector<std::vector<std::int64_t>> steps;
    } cases[] = {
        {{0, 11, 12}, {{0, 11}, {12}}}, {{0, 8, 16}, {{0, 8}, {16}}},
        {{0, 13}, {{0}, {13}}},         {{0, 12, 13, 24}, {{0}, {12, 13}, {24}}},
        {{100, 5}, {{5}, {100}}},  // notes are taken in start order
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        auto& t = midi.track("melody");
        // The pitch rises with each note, so notes that fall into the same step stay distinct.
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            t.note(c.ticks[i], 6, 60 + int(i));
        midi.track();  // a file of one track is refused
        const auto d = load(midi);
        EXPECT_EQ(stepStarts(d), c.steps);
        for (std::size_t i = 0; i < d.melody.size(); ++i) {
            // Step indices start at 1, and the tick of a step is the start of its earliest note.
            EXPECT_EQ(d.melody[i].index, int(i) + 1);
            EXPECT_EQ(d.melody[i].tick, c.steps[i].front());
        }
    }
}

// A step's window opens 12 ticks before its tick and closes where the next one opens; the last has
// no end. For steps at 480 and 960 the first window is 468 to 947 and the second starts at 948, so
// even the note at 5000 belongs to it. Whatever starts before the first window is the intro.
TEST_F(SongLoaderTest, AccompanimentGoesToTheIntroOrToTheStepWhoseWindowHoldsIt) {
    struct Case {
        std::vector<std::int64_t> melody, accompaniment;
        std::optional<std::vector<std::int64_t>> intro;
        std::vector<std::vector<std::int64_t>> steps;
    } cases[] = {
        {{480, 960}, {0, 467, 468, 947, 948, 5000}, {{0, 467}}, {{468, 947}, {948, 5000}}},
        {{0, 480}, {0, 467, 468}, std::nullopt, {{0, 467}, {468}}},
        {{10, 480}, {0, 9}, std::vector<std::int64_t>{}, {{0, 9}, {}}},
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        auto& m = midi.track("melody");
        for (auto t : c.melody)
            m.note(t, 100, 72);
        auto& a = midi.track("piano");
        for (auto t : c.accompaniment)
            a.note(t, 10, 48);
        const auto d = load(midi);
        // A missing intro and an empty one differ. With the first step at tick 0 there is none.
        // With the first step at 10 there is one, but it is empty, since the window already opens
        // at -2 and takes the notes at 0 and 9.
        ASSERT_EQ(d.firstSection.has_value(), c.intro.has_value());
        if (c.intro) {
            EXPECT_EQ(starts(*d.firstSection), *c.intro);
        }
        ASSERT_EQ(d.melody.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(starts(d.melody[i].accompaniment), c.steps[i]) << "step " << i + 1;
    }
}

// A double shares start, length, pitch and velocity with a melody note of its step; the channel
// doesn't count. The arguments of note are tick, length, pitch, velocity and channel.
TEST_F(SongLoaderTest, AnAccompanimentNoteDoublingAMelodyNoteOfItsStepIsDropped) {
    MidiWriter midi;
    midi.track("melody").note(0, 240, 60, 90, 0).note(480, 240, 62, 90, 0);
    midi.track("chords")
        .note(0, 240, 60, 90, 5)     // the melody note on another channel: dropped
        .note(0, 240, 60, 91, 6)     // another velocity: kept
        .note(0, 200, 60, 90, 7)     // another length: kept
        .note(480, 240, 64, 90, 5);  // another pitch: kept
    const auto d = load(midi);
    ASSERT_EQ(d.melody.size(), 2u);
    ASSERT_EQ(d.melody[0].accompaniment.size(), 2u);
    // The notes that stay keep their listed order, so the one with the other velocity comes before
    // the one with the other length.
    EXPECT_EQ(d.melody[0].accompaniment[0].velocity, 91);
    EXPECT_EQ(d.melody[0].accompaniment[1].duration, 200);
    EXPECT_EQ(d.melody[0].accompaniment[0].track, "chords");
    ASSERT_EQ(d.melody[1].accompaniment.size(), 1u);
}

// A second down before the release restarts the interval: down at 0 and 50, up at 100 gives 50
// with length 50. An up without a down before it is ignored, and so is a down that is never
// released.
TEST_F(SongLoaderTest, PedalIntervalsPairEachLastDownWithTheNextUp) {
    using Events = std::vector<std::pair<std::int64_t, int>>;  // tick, value
    struct Case {
        Events events;
        std::vector<std::pair<std::int64_t, std::int64_t>> intervals;  // down, length
    } cases[] = {
        {{{100, 127}, {200, 0}}, {{100, 100}}},
        {{{0, 127}, {50, 127}, {100, 0}}, {{50, 50}}},
        {{{0, 127}, {10, 0}, {20, 127}}, {{0, 10}}},  // the last down is never released
        {{{20, 100}}, {}},
        {{{5, 0}, {10, 64}, {30, 63}}, {{10, 20}}},  // 64 is down, 63 is up
        {{{10, 127}, {10, 127}, {40, 0}, {40, 0}}, {{10, 30}}},
        {{{0, 127}, {10, 0}, {10, 127}, {40, 0}}, {{0, 10}, {10, 30}}},  // up, then down again
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        midi.track("melody").note(0, 10, 60);
        auto& p = midi.track();  // an unnamed track's pedal counts too
        // The arguments are tick, channel, controller and value; controller 64 is the sustain
        // pedal in the MIDI standard.
        for (auto [tick, value] : c.events)
            p.cc(tick, 3, 64, value);
        const auto d = load(midi);
        // The channel has its entry even when no interval is complete, as in the case with a
        // single down at 20, where the list inside it is empty.
        ASSERT_EQ(d.pedal_events.size(), 1u);
        EXPECT_EQ(d.pedal_events[0].channel, 3);
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        for (const auto& i : d.pedal_events[0].events) {
            EXPECT_EQ(i.channel, 3);
            got.push_back({i.down, i.length});
        }
        EXPECT_EQ(got, c.intervals);
    }
}

// The extension is the time from the note's end to the release: a note ending at 150 under a pedal
// held from 100 to 200 gets 200 - 150 = 50. The end must lie strictly between the two, and the
// note must be on the pedal's channel.
TEST_F(SongLoaderTest, ThePedalExtendsStepNotesEndingWhileItIsDownOnTheirChannel) {
    MidiWriter midi;
    midi.track("melody").note(0, 150, 72, 100, 0).note(300, 10, 74, 100, 0);
    midi.track("piano")
        .note(0, 150, 48, 100, 0)   // ends at 150: 50 more
        .note(0, 100, 50, 100, 0)   // ends at the down
        .note(0, 200, 52, 100, 0)   // ends at the release
        .note(0, 150, 53, 100, 1);  // another channel
    midi.track("pedal").pedal(100, 200, 0).cc(0, 1, 10, 64);
    const auto d = load(midi);
    // Melody notes are extended by the same rule as accompaniment.
    EXPECT_EQ(d.melody[0].notes[0].pedalExtension, 50);
    std::map<int, std::optional<std::int64_t>> ext;
    for (const auto& n : d.melody[0].accompaniment)
        ext[n.pitch] = n.pedalExtension;
    EXPECT_EQ(ext[48], 50);
    EXPECT_EQ(ext[50], std::nullopt);
    EXPECT_EQ(ext[52], std::nullopt);
    EXPECT_EQ(ext[53], std::nullopt);
    ASSERT_EQ(d.pedal_events.size(), 1u);  // controller 10 is no pedal

    // The same piano note and pedal as above, but with the first step at 300 the note falls into
    // the intro, and intro notes get no extension.
    MidiWriter intro;
    intro.track("melody").note(300, 10, 72, 100, 0);
    intro.track("piano").note(0, 150, 48, 100, 0);
    intro.track("pedal").pedal(100, 200, 0);
    const auto withIntro = load(intro);
    ASSERT_TRUE(withIntro.firstSection);
    ASSERT_EQ(withIntro.firstSection->size(), 1u);
    EXPECT_EQ(withIntro.firstSection->front().pedalExtension, std::nullopt);
}

// Tempo is given in microseconds per beat, so the default of 500000 means 60,000,000 / 500,000 =
// 120 beats a minute. Changes from the tracks are merged and sorted by tick, and where two share a
// tick the one from the later track stays.
TEST_F(SongLoaderTest, TheTempoMapKeepsOneChangePerTickAndDefaultsTo120Bpm) {
    struct Case {
        std::vector<std::vector<std::pair<std::int64_t, std::uint32_t>>> tracks;
        std::vector<std::pair<std::int64_t, std::uint32_t>> map;
    } cases[] = {
        {{{}, {}}, {{0, 500000}}},
        {{{{0, 600000}}, {{0, 400000}}}, {{0, 400000}}},  // the later track wins
        {{{{960, 300000}, {0, 600000}}, {{480, 450000}}},
         {{0, 600000}, {480, 450000}, {960, 300000}}},
        {{{{480, 450000}}, {}}, {{480, 450000}}},  // no entry at 0: the first is used from 0
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        auto& melody = midi.track("melody");
        melody.note(0, 10, 60);
        for (std::size_t t = 0; t < c.tracks.size(); ++t) {
            // The first list goes into the melody track itself and each further one gets its own
            // unnamed track, so the order of the lists is the order of the tracks.
            auto& track = t == 0 ? melody : midi.track();
            for (auto [tick, us] : c.tracks[t])
                track.tempo(tick, us);
        }
        const auto d = load(midi);
        std::vector<std::pair<std::int64_t, std::uint32_t>> got;
        for (const auto& e : d.tempo_events)
            got.push_back({e.tick, e.tempo});
        EXPECT_EQ(got, c.map);
    }
}

TEST_F(SongLoaderTest, FilesThatCannotBePlayedAreRefusedWithTheirMessage) {
    Application::get().melodyId = 7;
    // Writes raw bytes where downloaded songs are kept, so files that MidiWriter wouldn't produce
    // can be tried as well.
    auto put = [&](const std::string& id, const std::string& bytes) {
        std::filesystem::create_directories(root_ / "docs" / "songs");
        std::ofstream(root_ / "docs" / "songs" / id, std::ios::binary) << bytes;
    };
    MidiWriter formatZero(480, 0);
    formatZero.track("melody_41").note(0, 10, 60);
    put("zero", formatZero.bytes());
    put("text", "These are the words of a song, not its notes.\n");
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The header announces six bytes of content and just two follow.
    put("cut", std::string("MThd\0\0\0\6\0\1", 10));
    // In the MIDI standard a division with its top bit set counts ticks per video frame instead of
    // per beat; such a file is refused as not convertible.
    MidiWriter smpte(0xE728);
    smpte.track("melody_41").note(0, 10, 60);
    smpte.track("x");
    put("smpte", smpte.bytes());

    // The messages separate three failures: no file, no usable track, and a file that can't be
    // converted. The id with ".." is refused as missing although it leads to the existing "zero"
    // file, so an id can't climb out of its folder.
    struct Case {
        std::string id;
        const char* message;
    } cases[] = {
        {"missing", SongLoader::kNoFile},
        {"text", SongLoader::kNoTrack},
        {"zero", SongLoader::kNoTrack},
        {"cut", SongLoader::kNotConverted},
        {"smpte", SongLoader::kNotConverted},
        {"../songs/zero", SongLoader::kNoFile},
        {"", SongLoader::kNoFile},
    };
    for (const auto& c : cases) {
        SongEntry s;
        s.songId = c.id;
        auto r = SongLoader::loadSongFromMIDI(s);
        ASSERT_FALSE(r.ok()) << c.id;
        EXPECT_EQ(r.error(), c.message) << c.id;
    }
    // Two of the refused files hold a track named melody_41, yet the instrument set beforehand is
    // unchanged: a refused file publishes nothing.
    EXPECT_EQ(Application::get().melodyId, 7);
}

// The lowercase word "melody" may stand anywhere in the track name. A number after the underscore
// becomes the instrument, a bare "melody" leaves the current one alone, and an ending that isn't a
// number clears it.
TEST_F(SongLoaderTest, TheMelodyTracksNamePublishesItsInstrument) {
    struct Case {
        std::string name;
        std::optional<int> melodyId;
        bool isMelody;
    } cases[] = {
        {"melody_41", 41, true},          {"melody", 7, true},
        {"melody_x", std::nullopt, true}, {"right hand melody_12", 12, true},
        {"Melody_41", 7, false},          {"MELODY", 7, false},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that 7 afterwards means the loader left the value untouched.
        Application::get().melodyId = 7;
        MidiWriter midi;
        midi.track(c.name).note(0, 10, 60);
        midi.track("piano").note(0, 10, 48);
        const auto d = load(midi);
        EXPECT_EQ(Application::get().melodyId, c.melodyId) << c.name;
        EXPECT_EQ(d.melody.size(), c.isMelody ? 1u : 0u) << c.name;
        if (!c.isMelody) {
            // No melody: no steps, so no intro and no accompaniment at all.
            EXPECT_FALSE(d.firstSection);
            // The channel table is filled even without a melody, so both tracks are still listed.
            EXPECT_EQ(d.tracks_channel.size(), 2u);
        }
    }
}

TEST_F(SongLoaderTest, OnlyNamedTracksPlayAndALaterTrackTakesARepeatedName) {
    MidiWriter midi;
    midi.track("melody").note(0, 10, 60, 100, 2).note(480, 10, 62, 100, 2);
    midi.track().note(0, 10, 40, 100, 9).tempo(0, 400000);  // unnamed: silent, its tempo counts
    midi.track("piano").note(0, 10, 41, 100, 4);            // hidden by the later "piano"
    midi.track("piano").note(5, 10, 43, 100, 6).note(5, 10, 42, 100, 7).note(1, 10, 41, 100, 6);
    midi.track("empty");
    midi.track("melody two").note(0, 10, 90, 100, 8);  // a second melody track sounds nothing
    const auto d = load(midi);
    // "piano" has the later track's channel 6, not the 4 of the hidden track nor the 7 that its
    // second note uses. The unnamed and the empty track have no entry, while the second melody
    // track has one although its notes are dropped.
    const std::map<std::string, int> channels{{"melody", 2}, {"piano", 6}, {"melody two", 8}};
    EXPECT_EQ(d.tracks_channel, channels);
    EXPECT_EQ(d.tempo_events.front().tempo, 400000u);
    std::vector<int> pitches;
    for (const auto& s : d.melody)
        for (const auto& n : s.accompaniment)
            pitches.push_back(n.pitch);
    // The 41 is the later track's note at tick 1. If the hidden "piano" sounded too there would be
    // a second 41, and a 90 would come from the second melody track.
    EXPECT_EQ(pitches, (std::vector<int>{41, 43, 42}));  // by start, else as listed
    ASSERT_EQ(d.melody.size(), 2u);
    EXPECT_EQ(d.melody[0].notes.front().channel, 2);
    EXPECT_EQ(d.tick_per_beat, 480);
}

// Three ways to name a file: the tutorial's file name within its base folder, a test record's file
// name within the documents folder, and a test record's full path. The unusual division of 96
// shows that the right file was read.
TEST_F(SongLoaderTest, TutorialAndTestRecordsNameTheirOwnFile) {
    MidiWriter midi(96);
    midi.track("melody").note(0, 10, 60);
    midi.track();
    midi.save(root_ / "res" / "Twinkle.mid");
    midi.save(root_ / "docs" / "bench.mid");
    midi.save(root_ / "elsewhere" / "any.mid");

    SongEntry tutorial;
    tutorial.songId = "Twinkle_tutorial";
    tutorial.fileName = "Twinkle.mid";
    tutorial.baseDir = engine::BaseDir::Resource;
    tutorial.tutorial = true;
    SongEntry bench;
    bench.fileName = "bench.mid";
    bench.extra["test"] = true;
    SongEntry byPath;
    byPath.extra["test"] = true;
    byPath.extra["path"] = (root_ / "elsewhere" / "any.mid").string();
    SongEntry escaping = tutorial;
    // The file exists, but its name leaves the base folder, so it counts as missing.
    escaping.fileName = "../docs/bench.mid";

    for (const auto* s : {&tutorial, &bench, &byPath}) {
        auto r = SongLoader::loadSongFromMIDI(*s);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->tick_per_beat, 96);
    }
    EXPECT_EQ(SongLoader::loadSongFromMIDI(escaping).error(), SongLoader::kNoFile);
}

// The JSON uses positions instead of names. A note is pitch, start, length, channel, velocity,
// track, extension. A melody note has null for the track so that its extension keeps the seventh
// place, while an extension missing at the end is left out, as in the intro note. The values are
// 700 - 630 = 70 and 700 - 570 = 130.
TEST_F(SongLoaderTest, JsonKeepsThePositionsOfTheRecords) {
    MidiWriter midi;
    midi.track("melody").note(480, 150, 72, 90, 1);
    midi.track("piano").note(0, 10, 48, 80, 2).note(470, 100, 50, 60, 1);
    midi.track("pedal").pedal(500, 700, 1);
    const auto j = toJson(load(midi));
    EXPECT_EQ(j["tick_per_beat"], 480);
    EXPECT_EQ(j["tracks_channel"], (nlohmann::json{{"melody", 1}, {"piano", 2}}));
    EXPECT_EQ(j["tempo_events"], nlohmann::json::parse(R"([["set_tempo", 0, 500000]])"));
    EXPECT_EQ(j["pedal_events"],
              nlohmann::json::parse(R"([{"channel": 1, "events": [[500, 1, 200]]}])"));
    EXPECT_EQ(j["firstSection"], nlohmann::json::parse(R"([[48, 0, 10, 2, 80, "piano"]])"));
    EXPECT_EQ(j["melody"], nlohmann::json::parse(R"([{"tick": 480, "index": 1,
        "notes": [[72, 480, 150, 1, 90, null, 70]],
        "accompaniment": [[50, 470, 100, 1, 60, "piano", 130]]}])"));
}

// Real song files keep every rule a returned record promises.
TEST_F(SongLoaderTest, CorpusSongsKeepTheRecordsInvariants) {
    const std::filesystem::path dir = std::string(KEYLARK_CORPUS_DIR) + "/midi/music";
    // The songs may not be present on a machine, so the test is skipped there instead of failing.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".mid") continue;
        SongEntry s;
        s.extra["test"] = true;
        s.extra["path"] = entry.path().string();
        auto r = SongLoader::loadSongFromMIDI(s);
        // Having no usable track is the one refusal accepted for a real file; a file that is
        // missing or can't be converted fails the test.
        if (!r) {
            EXPECT_TRUE(r.error() == SongLoader::kNoTrack) << entry.path() << ": " << r.error();
            continue;
        }
        ++loaded;
        const auto& d = *r;
        ASSERT_FALSE(d.tempo_events.empty());
        for (std::size_t i = 1; i < d.tempo_events.size(); ++i)
            EXPECT_LT(d.tempo_events[i - 1].tick, d.tempo_events[i].tick);
        for (std::size_t i = 0; i < d.melody.size(); ++i) {
            const auto& st = d.melody[i];
            ASSERT_FALSE(st.notes.empty());
            // Steps are at least 12 ticks apart and their notes lie less than 12 after the step's
            // tick, so the steps never overlap.
            if (i > 0) {
                EXPECT_GE(st.tick - d.melody[i - 1].tick, 12);
            }
            for (const auto& n : st.notes)
                EXPECT_LT(n.start - st.tick, 12);
        }
        // Intervals of a channel may touch, as when an up and a down share a tick, but they may
        // not overlap.
        for (const auto& p : d.pedal_events)
            for (std::size_t i = 1; i < p.events.size(); ++i)
                EXPECT_GE(p.events[i].down, p.events[i - 1].down + p.events[i - 1].length);
        EXPECT_EQ(d.firstSection.has_value(), !d.melody.empty() && d.melody[0].tick > 0);
    }
    // Without this the test would pass on a folder in which no song loads.
    EXPECT_GT(loaded, 0);
}

}  // namespace
