/*
 * Runs the command-line program playdata as a separate process and checks what it prints and how
 * it exits. The fixture finds the built program, passes it a string of arguments and reads back
 * the exit code and both output streams through files under root_. Exit code 0 comes with the song
 * as JSON on standard output, 1 with a message for a file that is refused, and 2 answers a wrong
 * call.
 */
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PlayFixture.h"

using playtest::MidiWriter;

namespace {

class PlaydataTool : public playtest::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        tool_ = std::string(KEYLARK_TOOLS_DIR) + "/playdata";
        if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "the tool is not built: " << tool_;
    }
    struct Run {
        int code;
        std::string out, err;
    };
    // The arguments go into a shell command as they are, so a caller must quote a path with
    // spaces. A later run overwrites the output files of the one before.
    Run run(const std::string& args) {
        const auto out = root_ / "out.txt", err = root_ / "err.txt";
        const int status =
            std::system((tool_ + " " + args + " >" + out.string() + " 2>" + err.string()).c_str());
        auto read = [](const std::filesystem::path& p) {
            std::ostringstream s;
            // Inserting an empty file sets the stream's fail bit, but str() still returns the
            // empty string, as wanted.
            s << std::ifstream(p).rdbuf();
            return s.str();
        };
        // A tool killed by a signal usually shows as the shell's 128 plus the signal number, and
        // -1 stands for a shell that did not exit normally. Neither can pass for 0 or 1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
    }
    std::string tool_;
};

TEST_F(PlaydataTool, PrintsThePlayDataWithTheMaximumScore) {
    MidiWriter midi;
    midi.track("melody_41").note(480, 100, 72, 90, 0).note(960, 100, 74, 90, 0).note(960, 100, 70);
    midi.track("piano").note(0, 10, 48, 80, 1).note(960, 10, 50, 80, 1);
    const auto file = root_ / "song.mid";
    midi.save(file);
    const auto r = run(file.string() + " --difficulty 1");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["tick_per_beat"], 480);
    EXPECT_EQ(j["tracks_channel"], (nlohmann::json{{"melody_41", 0}, {"piano", 1}}));
    // Notes before the first melody step at tick 480 go into firstSection, while the piano note at
    // 960 belongs to the second step. An entry reads pitch, tick, length, channel, velocity, track
    // name.
    EXPECT_EQ(j["firstSection"], nlohmann::json::parse(R"([[48, 0, 10, 1, 80, "piano"]])"));
    ASSERT_EQ(j["melody"].size(), 2u);
    EXPECT_EQ(j["melody"][1]["notes"],
              nlohmann::json::parse("[[74,960,100,0,90],[70,960,100,0,100]]"));
    EXPECT_EQ(j["melody"][1]["accompaniment"][0],
              nlohmann::json::parse(R"([50,960,10,1,80,"piano"])"));
    // Three melody notes give -480: the maximum of a short song falls below zero and is printed
    // so.
    EXPECT_EQ(j["maxScore"], 40 * 3 - 600);

    const auto plain = run(file.string());
    ASSERT_EQ(plain.code, 0);
    EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("maxScore"));
}

// Track names are stored bytes: one that is no UTF-8 is written with the
// replacement character, as smfdump writes it.
TEST_F(PlaydataTool, TrackNamesThatAreNoUtf8AreWrittenReplaced) {
    MidiWriter midi;
    midi.track("melody").note(0, 100, 72).note(480, 100, 74);
    // The letter t ends the hex escape, so the name holds two single e9 bytes, and each is
    // replaced on its own.
    midi.track("piano \xe9t\xe9").note(0, 10, 48, 80, 1).note(480, 10, 50, 80, 1);
    const auto file = root_ / "latin1.mid";
    midi.save(file);
    const auto r = run(file.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["tracks_channel"], (nlohmann::json{{"melody", 0}, {"piano \uFFFDt\uFFFD", 1}}));
    EXPECT_EQ(j["melody"][1]["accompaniment"][0][5], "piano \uFFFDt\uFFFD");
}

// Every song of the corpus either prints valid JSON or is refused with a
// message; none brings the tool down.
TEST_F(PlaydataTool, EveryCorpusFilePrintsJsonOrIsRefused) {
    const auto dir = std::filesystem::path(KEYLARK_CORPUS_DIR) / "midi";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The quotes keep a file name with spaces in one argument.
        const auto r = run("'" + entry.path().string() + "'");
        ASSERT_TRUE(r.code == 0 || r.code == 1) << entry.path() << ": " << r.code << " " << r.err;
        if (r.code == 0) {
            EXPECT_TRUE(nlohmann::json::accept(r.out)) << entry.path();
        } else {
            EXPECT_NE(r.err.find("playdata: "), std::string::npos) << entry.path();
        }
    }
    // An empty directory would otherwise pass without a single run.
    EXPECT_GT(files, 0);
}

TEST_F(PlaydataTool, ARefusedFileExitsWithTheLoadersMessage) {
    // The temporary stream closes at the end of this statement, so the text is written before the
    // tool opens the file.
    std::ofstream(root_ / "words.mid") << "not a song";
    const std::pair<std::string, std::string> cases[] = {
        {(root_ / "missing.mid").string(), "Can not find the song file!"},
        {(root_ / "words.mid").string(), "No track to play"},
    };
    for (const auto& [file, message] : cases) {
        const auto r = run(file);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(run("").code, 2);
    // The same file alone gives 1, so the difficulty is checked before a refused song can decide
    // the exit code.
    EXPECT_EQ(run((root_ / "words.mid").string() + " --difficulty 4").code, 2);
}

}  // namespace
