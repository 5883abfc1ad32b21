/*
 * Checks Synth from the outside: notes, programs and controllers go in as MIDI-style calls, and
 * the rendered samples are measured for loudness and pitch. The fixture skips its tests when the
 * SoundFont file is absent and otherwise hands out a started synthesizer, which the render helper
 * turns into buffers of stereo floats. The tests also pin down the life of a Synth: init comes
 * first, then a font, then notes and rendering, and after quit it cannot be started again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/Synth.h"

using engine::LogLevel;
using engine::Synth;
using namespace audiotest;

namespace {

// The synthesizer's effects leave a faint floor (about 1e-8) where nothing plays.
constexpr double kSilence = 1e-6;
// A thousand times above kSilence, so a level between the two satisfies neither check.
constexpr double kSound = 1e-3;

// Throws when the synthesizer refuses, because the untouched buffer is all zeros and would pass
// the silence checks. Tests of a refusal call Synth::render directly.
std::vector<float> render(Synth& synth, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.f);
    if (!synth.render(out.data(), frames)) throw std::runtime_error("render refused");
    return out;
}

class SynthTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp also keeps the test body from running, so started() is not reached
    // without the file.
    void SetUp() override {
        if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    }
    // A running synthesizer with the default SoundFont, piano on every channel.
    static std::unique_ptr<Synth> started() {
        // Failure is thrown because the ASSERT macros work only in functions that return void.
        auto synth = std::make_unique<Synth>();
        if (!synth->init() || synth->loadSoundFont(kSoundFont) <= 0)
            throw std::runtime_error("synthesizer did not start");
        return synth;
    }
};

TEST_F(SynthTest, NoteSoundsAtItsPitchAndDiesAfterRelease) {
    // Twelve keys make an octave and double the frequency: 69 is 440 Hz, so 57 is 220 and 81 is
    // 880. The 1% tolerance is well below the 6% step to the next key, so a neighbouring note
    // fails.
    const std::pair<int, double> cases[] = {{57, 220.0}, {69, 440.0}, {81, 880.0}};
    for (auto [key, hz] : cases) {
        SCOPED_TRACE(key);
        // A new synthesizer for each key, so the tail of the previous note cannot spoil the
        // silence check that follows.
        auto synth = started();
        EXPECT_LT(rms(render(*synth, 1024)), kSilence);

        ASSERT_TRUE(synth->noteOn(0, key, 100));
        const auto held = render(*synth, kRate / 2);
        EXPECT_GT(rms(held), kSound);
        EXPECT_NEAR(fundamentalHz(held, 4096, 8192), hz, hz * 0.01);

        ASSERT_TRUE(synth->noteOff(0, key));
        const auto released = render(*synth, 3 * kRate);
        // The buffer holds two floats per frame, so size() / 2 is its frame count and the offset
        // lies 4096 frames before the end, well after the release has begun.
        EXPECT_LT(rms(released, released.size() / 2 - 4096), kSilence);
    }
}

TEST_F(SynthTest, SustainPedalHoldsNotesUntilLifted) {
    auto synth = started();
    ASSERT_TRUE(synth->programChange(3, 19));  // an organ: it does not decay by itself
    // Controller 64 is the sustain pedal: 127 presses it and 0 lifts it.
    ASSERT_TRUE(synth->controlChange(3, 64, 127));
    synth->noteOn(3, 60, 100);
    render(*synth, 4096);
    synth->noteOff(3, 60);
    EXPECT_GT(rms(render(*synth, 2 * kRate), kRate), kSound);

    ASSERT_TRUE(synth->controlChange(3, 64, 0));
    // The note-off came while the pedal was down, so lifting it must end the note without a second
    // note-off.
    const auto lifted = render(*synth, 3 * kRate);
    EXPECT_LT(rms(lifted, lifted.size() / 2 - 4096), kSilence);
}

TEST_F(SynthTest, AllNotesOffAndResetSilenceHeldNotes) {
    // Both calls go through one member function pointer, so they face the same chord and the same
    // demand for silence.
    const std::pair<const char*, bool (Synth::*)()> cases[] = {{"allNotesOff", &Synth::allNotesOff},
                                                               {"reset", &Synth::reset}};
    for (auto [name, call] : cases) {
        SCOPED_TRACE(name);
        auto synth = started();
        synth->programChange(0, 19);
        for (int key : {60, 64, 67})
            synth->noteOn(0, key, 100);
        EXPECT_GT(rms(render(*synth, 4096)), kSound);
        ASSERT_TRUE(((*synth).*call)());
        const auto after = render(*synth, 3 * kRate);
        EXPECT_LT(rms(after, after.size() / 2 - 4096), kSilence);
    }
}

TEST_F(SynthTest, VelocityReachesTheSynthAsAWholeNumberFrom1To127) {
    // Values are rounded, then kept within 1 to 127: 0.4 would round to 0 and becomes 1, while
    // 63.5 goes up to 64. NAN also needs a defined result, since it compares false with either
    // limit.
    const std::pair<double, int> table[] = {{0, 1},     {0.4, 1},    {0.5, 1},     {1, 1},
                                            {63.5, 64}, {64.49, 64}, {126.6, 127}, {127, 127},
                                            {200, 127}, {-5, 1},     {NAN, 1},     {INFINITY, 127}};
    for (auto [given, midi] : table)
        EXPECT_EQ(Synth::midiVelocity(given), midi) << given;

    // What is heard is exactly what the whole number gives: 0 does not turn
    // into a note-off, and 200 is 127.
    auto heard = [](double velocity) {
        auto synth = started();
        synth->noteOn(0, 69, velocity);
        return render(*synth, 8192);
    };
    const std::pair<double, double> same[] = {{0, 1}, {200, 127}, {63.6, 64}};
    for (auto [given, whole] : same) {
        const auto a = heard(given);
        // Compares the samples exactly, which works only because each heard() call starts from a
        // fresh synthesizer with the same history.
        EXPECT_EQ(a, heard(whole)) << given;
        EXPECT_GT(rms(a), 0) << given;
    }
    // Without this check, a synthesizer that ignored velocity would pass the equalities above.
    EXPECT_NE(heard(1), heard(127));
}

TEST_F(SynthTest, EveryCallFailsBeforeInitAndAfterQuit) {
    auto expectAllFail = [](Synth& synth) {
        EXPECT_FALSE(synth.isInited());
        EXPECT_EQ(synth.loadSoundFont(kSoundFont), -1);
        EXPECT_FALSE(synth.unloadSoundFont(1));
        EXPECT_FALSE(synth.programChange(0, 1));
        EXPECT_FALSE(synth.noteOn(0, 60, 100));
        EXPECT_FALSE(synth.noteOff(0, 60));
        EXPECT_FALSE(synth.controlChange(0, 64, 0));
        EXPECT_FALSE(synth.allNotesOff());
        EXPECT_FALSE(synth.reset());
        std::vector<float> out(512, 7.f);
        EXPECT_FALSE(synth.render(out.data(), 256));
        // 256 stereo frames are 512 floats; the marker value 7 shows that a refused render leaves
        // the caller's buffer alone.
        EXPECT_EQ(out, std::vector<float>(512, 7.f));
    };
    LogCapture quiet;
    Synth fresh;
    expectAllFail(fresh);
    // A suspend that comes before the start is kept.
    EXPECT_TRUE(fresh.suspend());
    ASSERT_TRUE(fresh.init());
    std::vector<float> out(512, 7.f);
    EXPECT_FALSE(fresh.render(out.data(), 256));
    EXPECT_TRUE(fresh.resume());
    EXPECT_TRUE(fresh.render(out.data(), 256));

    auto synth = started();
    synth->noteOn(0, 60, 100);
    synth->quit();
    expectAllFail(*synth);
    // Quitting is final: init, suspend and resume all refuse afterwards, so playing again takes a
    // new Synth.
    EXPECT_FALSE(synth->init());
    EXPECT_FALSE(synth->suspend());
    EXPECT_FALSE(synth->resume());
    synth->quit();  // twice is harmless
}

TEST_F(SynthTest, BadArgumentsAndFilesFailClearly) {
    auto synth = started();
    TempDir dir;
    writeSoundFile(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000,
                   sine(440, 44100));
    // One path does not exist and the other is a real file of the wrong kind; both must give -1
    // and an error that names the path.
    for (const auto& path : {dir / "missing.sf2", dir / "tone.wav"}) {
        LogCapture log;
        EXPECT_EQ(synth->loadSoundFont(path), -1) << path;
        EXPECT_TRUE(log.has(LogLevel::Error, path.string())) << path;
    }

    LogCapture quiet;
    // Each call has one argument just past its range: channels run from 0 to 15, keys, programs,
    // controllers and their values from 0 to 127.
    EXPECT_FALSE(synth->noteOn(16, 60, 100));
    EXPECT_FALSE(synth->noteOn(-1, 60, 100));
    EXPECT_FALSE(synth->noteOn(0, 128, 100));
    EXPECT_FALSE(synth->noteOn(0, -1, 100));
    EXPECT_FALSE(synth->noteOff(16, 60));
    EXPECT_FALSE(synth->noteOff(0, 128));
    EXPECT_FALSE(synth->programChange(0, 128));
    EXPECT_FALSE(synth->programChange(16, 0));
    EXPECT_FALSE(synth->controlChange(0, 128, 0));
    EXPECT_FALSE(synth->controlChange(0, 64, 128));
    EXPECT_FALSE(synth->unloadSoundFont(99));

    // A note-off of a key that was not sounding is still a note-off done.
    EXPECT_TRUE(synth->noteOff(0, 60));

    // Loading the same file again gives a further id, which can be unloaded by itself.
    const int second = synth->loadSoundFont(kSoundFont, false);
    EXPECT_GT(second, 1);
    EXPECT_TRUE(synth->unloadSoundFont(second));
}

}  // namespace
