// The reader over real files written elsewhere, and the smfdump tool on them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/midi/MidiReader.h"
#include "engine/midi/MidiScore.h"

// POSIX leaves it to the program to declare this variable. runTool passes it on so that the tool
// gets the same environment as the test.
extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kMidiDir = fs::path(KEYLARK_CORPUS_DIR) / "midi";

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty vector, so
// the reader sees it as empty input.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A refused file marks the test as failed but does not stop it: the caller gets an empty song and
// goes on.
MidiSong readCorpusSong(const std::string& relative) {
    MidiResult<MidiSong> song = readMidi(readBytes(kMidiDir / relative));
    if (!song.ok()) ADD_FAILURE() << relative << ": " << song.error();
    return song.ok() ? std::move(song).value() : MidiSong{};
}

// Picks the notes out of the mixed events and keeps their order, so the result can be compared
// with a list.
std::vector<MidiNote> notesOf(const MidiTrack& track) {
    std::vector<MidiNote> notes;
    for (const MidiEvent& e : track.events)
        if (auto* n = std::get_if<MidiNote>(&e)) notes.push_back(*n);
    return notes;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_CORPUS()                                                             \
    if (!fs::is_directory(kMidiDir))                                                      \
    GTEST_SKIP() << "no MIDI corpus at " << kMidiDir << " (the shared folder beside the " \
                 << "checkout)"

TEST(MidiCorpus, EveryFileIsReadOrRefusedWithAMessage) {
    SKIP_WITHOUT_CORPUS();
    // Matched by file name alone, in whatever subfolder it lies. Any other file in the corpus must
    // read without error, so a new file that is not MIDI has to be added here.
    const std::set<std::string> refused = {"LICENSE.md", "test-empty-file.mid",
                                           "test-not-a-midi-file.mid",
                                           "test-syx-7e-06-01-id-request.syx"};
    for (const auto& entry : fs::recursive_directory_iterator(kMidiDir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(entry.path().string());
        MidiResult<MidiSong> song = readMidi(readBytes(entry.path()));
        if (refused.count(name)) {
            ASSERT_FALSE(song.ok());
            EXPECT_NE(song.error().find("not a Standard MIDI File"), std::string::npos)
                << song.error();
            continue;
        }
        ASSERT_TRUE(song.ok()) << song.error();
        EXPECT_GT(song->ticksPerQuarter, 0);
        ASSERT_FALSE(song->tracks.empty());
        for (const MidiTrack& track : song->tracks) {
            for (const MidiNote& n : notesOf(track)) {
                EXPECT_GE(n.duration, 0);
                // No note may outlast its track: the end of the track is at or after the end of
                // every note.
                EXPECT_LE(n.tick + n.duration, track.endTick);
                EXPECT_LT(n.channel, 16);
                EXPECT_LT(n.pitch, 128);
                // In MIDI a note-on with velocity 0 means note-off, so it must end a note and
                // never appear as one.
                EXPECT_GT(n.velocity, 0);
            }
        }
        for (const MidiScoreTrack& track : toMilliseconds(song.value()).tracks)
            for (const MidiScoreNote& n : track.notes)
                EXPECT_GE(n.durationMs, 0);
    }
}

// The C major scale from middle C, one quarter note (96 ticks) each, velocity 127.
std::vector<MidiNote> cMajorScale() {
    std::vector<MidiNote> notes;
    const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
    // Note i starts at tick 96 * i, so the last one, pitch 72, starts at 672 and ends at 768. The
    // fields are start tick, duration, channel, pitch and velocity.
    for (int i = 0; i < 8; ++i)
        notes.push_back({96 * i, 96, 0, pitches[i], 127});
    return notes;
}

TEST(MidiCorpus, DamagedAndOddFilesStillGiveTheirScale) {
    SKIP_WITHOUT_CORPUS();
    // Padded variable-length quantities, running status across sysex and meta events,
    // system messages, a lost last byte, a byte too many, a chunk that is no track.
    const char* files[] = {"test-c-major-scale.mid",
                           "test-vlq-2-byte.mid",
                           "test-vlq-3-byte.mid",
                           "test-vlq-4-byte.mid",
                           "test-running-status-sysex.mid",
                           "test-running-status-metaevent.mid",
                           "test-illegal-message-all.mid",
                           "test-illegal-message-f2-xx-xx.mid",
                           "test-corrupt-file-missing-byte.mid",
                           "test-corrupt-file-extra-byte.mid",
                           "test-non-midi-track.mid"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const MidiSong song = readCorpusSong(std::string("robustness/") + file);
        // An unreadable file arrives here as a song without tracks, and this stops the test before
        // the first track is used.
        ASSERT_EQ(song.tracks.size(), 1u);
        EXPECT_EQ(song.ticksPerQuarter, 96);
        EXPECT_EQ(notesOf(song.tracks[0]), cMajorScale());
    }
    EXPECT_EQ(readCorpusSong("robustness/test-c-major-scale.mid").tracks[0].name(),
              "C Major Scale Test");
    const MidiSong length = readCorpusSong("robustness/test-track-length.mid");
    EXPECT_EQ(notesOf(length.tracks[0]), (std::vector<MidiNote>{{0, 96, 0, 60, 127}}));
    // The only note ends at tick 96, so the end of the track comes from the file and not from the
    // last note; 192 silent ticks follow.
    EXPECT_EQ(length.tracks[0].endTick, 288);
}

// What one track must hold. The number is an index into the song's tracks, and an empty name means
// that the track must have no name, not that any name will do.
struct TrackFact {
    std::size_t track;
    std::optional<std::string> name;
    std::size_t notes;
};

// The facts may cover just some tracks: bach_846 has 11 and lists four. A tempo is a tick and the
// microseconds per quarter note, so 600000 is 100 beats per minute and 260870 is about 230.
struct SongFact {
    const char* file;
    std::uint16_t ticksPerQuarter;
    std::size_t tracks;
    std::vector<TrackFact> facts;
    std::vector<MidiTempo> firstTempos;  // of all tracks, in file order
};

TEST(MidiCorpus, MusicFilesHoldWhatTheirTracksHold) {
    SKIP_WITHOUT_CORPUS();
    // The name is 36 characters long with its padding, so the reader must not trim trailing
    // spaces. The name ending in a zero byte further down is built with an explicit length of 12,
    // or the string would stop at 11.
    const std::string piano = "PIANO" + std::string(31, ' ');
    const SongFact songs[] = {
        {"music/bach_846.mid",
         480,
         11,
         {{0, "Das wohltemperierte Klavier I - Praeludium und Fuge 1 in C-Dur BWV 846", 0},
          {1, "Piano right", 415},
          {2, "Piano left", 134},
          {3, "Fuga 1", 220}},
         {{0, 810811}, {480, 794702}, {600, 810811}}},
        {"music/TheEntertainer.mid",
         480,
         2,
         {{0, std::nullopt, 1387}, {1, std::nullopt, 1229}},
         {{0, 833333}}},
        {"music/230_bpm_multitrack.mid",
         96,
         5,
         {{0, "Megalovania", 0},
          {2, std::nullopt, 1234},
          {3, std::nullopt, 795},
          {4, std::nullopt, 1174}},
         {{0, 260870}}},
        {"music/beat.mid", 120, 2, {{0, "untitled", 0}, {1, "Track 1", 390}}, {{0, 600000}}},
        {"music/tchaikovsky_seasons.mid", 480, 3, {{1, piano, 1505}, {2, std::nullopt, 0}}, {}},
        {"music/bach_format0.mid", 96, 1, {{0, std::string("Piano right\0", 12), 415}}, {}},
    };
    for (const SongFact& s : songs) {
        SCOPED_TRACE(s.file);
        const MidiSong song = readCorpusSong(s.file);
        EXPECT_EQ(song.ticksPerQuarter, s.ticksPerQuarter);
        ASSERT_EQ(song.tracks.size(), s.tracks);
        for (const TrackFact& f : s.facts) {
            SCOPED_TRACE(f.track);
            EXPECT_EQ(song.tracks[f.track].name(), f.name);
            EXPECT_EQ(notesOf(song.tracks[f.track]).size(), f.notes);
        }
        std::vector<MidiTempo> tempos;
        for (const MidiTrack& t : song.tracks)
            for (const MidiEvent& e : t.events)
                if (auto* tempo = std::get_if<MidiTempo>(&e)) tempos.push_back(*tempo);
        // Cuts the song's tempos to the number listed, so later changes are not compared. A song
        // with too few stays short and fails, and an empty list checks nothing.
        tempos.resize(std::min(tempos.size(), s.firstTempos.size()));
        EXPECT_EQ(tempos, s.firstTempos);
    }
}

struct ToolRun {
    // Stays -1 when the tool could not be started, and is also -1 when a signal ended it.
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool with one argument, its output caught in files of a temporary folder.
ToolRun runTool(const fs::path& tool, const fs::path& arg) {
    // The process id keeps test processes running side by side out of each other's folder. Calls
    // within one process reuse the name, which works because each call removes the folder before
    // it returns.
    const fs::path dir = fs::temp_directory_path() / ("smfdump-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child go to files and not to pipes, so the tool cannot block on a
    // full pipe while the test waits for it to end.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Named strings, because argv holds bare pointers into them that must stay valid until the
    // spawn.
    const std::string toolPath = tool.string(), argPath = arg.string();
    char* argv[] = {const_cast<char*>(toolPath.c_str()), const_cast<char*>(argPath.c_str()),
                    nullptr};
    ToolRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, toolPath.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // The output files are complete only after the child has ended, so the wait has to come
        // before they are read.
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    fs::remove_all(dir);
    return run;
}

TEST(SmfDump, PrintsTheSongAsJsonOrRefusesInOneLine) {
    SKIP_WITHOUT_CORPUS();
    const fs::path tool = fs::path(KEYLARK_TOOLS_DIR) / "smfdump";
    if (!fs::exists(tool)) GTEST_SKIP() << "smfdump is not built at " << tool;

    const ToolRun scale = runTool(tool, kMidiDir / "robustness/test-c-major-scale.mid");
    // Stops here with the tool's own error text, before the parser would throw on missing output.
    ASSERT_EQ(scale.exitCode, 0) << scale.err;
    const nlohmann::json json = nlohmann::json::parse(scale.out);
    EXPECT_EQ(json["ticksPerQuarter"], 96);
    ASSERT_EQ(json["tracks"].size(), 1u);
    const nlohmann::json& track = json["tracks"][0];
    EXPECT_EQ(track["name"], "C Major Scale Test");
    // The key must be there with an empty array; a null value would not compare equal.
    EXPECT_EQ(track["tempos"], nlohmann::json::array());
    EXPECT_EQ(track["controllers"], nlohmann::json::array());
    ASSERT_EQ(track["notes"].size(), 8u);
    // A note is a plain array in the order tick, duration, channel, pitch, velocity. The eighth
    // starts at 7 * 96 = 672.
    EXPECT_EQ(track["notes"][0], nlohmann::json({0, 96, 0, 60, 127}));
    EXPECT_EQ(track["notes"][7], nlohmann::json({672, 96, 0, 72, 127}));

    // Names are stored bytes: a Latin-1 name still gives valid JSON.
    const ToolRun bach = runTool(tool, kMidiDir / "music/bach_846.mid");
    ASSERT_EQ(bach.exitCode, 0) << bach.err;
    const nlohmann::json bachJson = nlohmann::json::parse(bach.out);
    EXPECT_EQ(bachJson["tracks"][1]["name"], "Piano right");
    EXPECT_TRUE(bachJson["tracks"][7]["name"].is_string());
    EXPECT_TRUE(bachJson["tracks"][0]["notes"].empty());
    EXPECT_EQ(bachJson["tracks"][0]["tempos"][0], nlohmann::json({0, 810811}));
    EXPECT_EQ(bachJson["tracks"][1]["controllers"][0].size(), 4u);

    for (const char* bad : {"robustness/test-not-a-midi-file.mid", "robustness/no-such-file.mid"}) {
        SCOPED_TRACE(bad);
        const ToolRun refused = runTool(tool, kMidiDir / bad);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.out.empty());
        // This check must come first. On empty text find returns npos and size() - 1 wraps to the
        // same value, so the comparison below would pass.
        ASSERT_FALSE(refused.err.empty());
        // The first line break must also be the last character, which means exactly one line,
        // properly ended.
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
    }
}

}  // namespace
}  // namespace engine
