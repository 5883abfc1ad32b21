/*
 * Checks the mixer by pulling frames from it by hand and reading the samples, so that time passes
 * only in render, and lengths, fades and positions come out as frame counts. Completions are
 * queued for the main loop and reach a test when it calls runPosted, so checks on them follow that
 * call. The queue is shared by the whole process and is cleared around each test. Only the last
 * two tests open a device; the device then pulls the mix from its own thread, and render refuses
 * until close.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/Audio.h"
#include "engine/core/MainQueue.h"

using engine::Audio;
using engine::LogLevel;
using engine::PlayEnded;
using namespace audiotest;

namespace {

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::clearPosted(); }
    // A completion left in the queue still points to the Completions object of a test body that
    // has ended. Dropping it here, and again in the next SetUp, keeps a later runPosted from
    // calling into it.
    void TearDown() override { engine::clearPosted(); }
    // GoogleTest builds a new fixture for each test, so each one starts with its own mixer and
    // free channels.
    Audio audio;
};

// Records the completions the main loop delivers.
struct Completions {
    std::vector<PlayEnded> seen;
    std::vector<std::thread::id> threads;
    // The returned function holds a pointer to this object, which therefore has to stay in place
    // until the last runPosted that may deliver to it.
    std::function<void(const PlayEnded&)> callback() {
        return [this](const PlayEnded& e) {
            seen.push_back(e);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST_F(AudioTest, ChannelsSumUnderChannelAndMasterVolume) {
    auto a = makeSound(
        1000, [](int) { return 0.5f; }, [](int) { return -0.25f; });
    auto b = constantSound(1000, 0.25f);
    // The volume belongs to the channel, so it can be set before anything plays there and applies
    // to the play that follows.
    audio.setVolume(2, 0.5);
    ASSERT_EQ(audio.play(a, {.channel = 2}), 2);
    ASSERT_EQ(audio.play(b, {.channel = 3}), 3);

    auto out = render(audio, 100);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.25f * 0.5f + 0.25f);

    audio.setMasterVolume(0.5);
    out = render(audio, 100);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.0625f);

    // Volumes are held to the range 0 to 1, and NaN counts as silence. The pairs are the value
    // given and the value kept.
    const std::pair<double, double> volumes[] = {{-1, 0}, {0.25, 0.25}, {3, 1}, {NAN, 0}};
    for (auto [given, kept] : volumes) {
        audio.setVolume(5, given);
        EXPECT_EQ(audio.volume(5), kept) << given;
        audio.setMasterVolume(given);
        EXPECT_EQ(audio.masterVolume(), kept) << given;
    }
    // Channels run from 1 to 32; a number outside that range reads as volume 0.
    EXPECT_EQ(audio.volume(0), 0);
    EXPECT_EQ(audio.volume(33), 0);
}

TEST_F(AudioTest, LoudMixIsClippedNotWrapped) {
    // Four times 0.6 adds up to 2.4, well over full scale.
    for (int ch = 1; ch <= 4; ++ch)
        audio.play(constantSound(100, 0.6f), {.channel = ch});
    const auto out = render(audio, 10);
    EXPECT_EQ(out[0], 1.f);
}

TEST_F(AudioTest, PitchChangesLengthAndInterpolatesLinearly) {
    constexpr int n = 1000;
    // A play lasts n / pitch frames, rounded up: at pitch 3 the frames read 0, 3 and so on to 999,
    // which makes 334.
    const std::pair<double, int> cases[] = {{1, 1000}, {2, 500}, {0.5, 2000}, {3, 334}};
    for (auto [pitch, frames] : cases) {
        const int ch = audio.play(constantSound(n, 0.5f));
        ASSERT_TRUE(audio.setPitch(ch, pitch));
        const auto out = render(audio, 2500);
        EXPECT_EQ(soundingFrames(out), frames) << pitch;
        // The last frame must be at full level. At pitch 0.5 it lies at 999.5, past the sound's
        // last sample, and blending with silence there would give 0.25.
        EXPECT_EQ(out[2 * (frames - 1)], 0.5f) << pitch;
        EXPECT_FALSE(audio.isChannelPlaying(ch));
    }

    // At half speed every second frame lies halfway between two of the sound's.
    const int ch = audio.play(rampSound(n));
    audio.setPitch(ch, 0.5);
    const auto out = render(audio, 10);
    // The ramp's value is its position over n, so frame 3 of the output, at position 1.5, has to
    // read 0.0015.
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(left(out, k), (k / 2.0) / n, 1e-6) << k;

    // Nothing playing, or no sensible factor.
    EXPECT_FALSE(audio.setPitch(9, 2));
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(audio.setPitch(ch, bad)) << bad;

    // Given with the play, the rate holds from its first frame.
    audio.stopAll();
    for (auto [pitch, frames] : cases) {
        const int given = audio.play(constantSound(n, 0.5f), {.pitch = pitch});
        EXPECT_EQ(audio.pitch(given), pitch);
        EXPECT_EQ(soundingFrames(render(audio, 2500)), frames) << pitch;
        // pitch reads 0 once the play has ended, which no accepted factor can be confused with.
        EXPECT_EQ(audio.pitch(given), 0);  // nothing plays on it now
    }
}

TEST_F(AudioTest, FadeOutRampsToSilenceThenFreesTheChannel) {
    Completions done;
    // The sound is only 100 frames long and loops without end, so nothing but the fade can end
    // this play.
    audio.play(constantSound(100, 0.5f),
               {.channel = 4, .loops = -1, .onComplete = done.callback()});
    render(audio, 100);
    ASSERT_TRUE(audio.fadeOut(4, 100));  // 4410 frames

    const auto out = render(audio, 5000);
    EXPECT_NEAR(left(out, 0), 0.5, 1e-4);
    // 100 ms are 4410 frames at 44100 Hz. Frame 2205 is halfway, where half of the level 0.5 is
    // left.
    EXPECT_NEAR(left(out, 2205), 0.25, 1e-3);
    EXPECT_NEAR(soundingFrames(out), 4410, 1);
    EXPECT_EQ(audio.findFreeChannel(4), 4);
    engine::runPosted();
    ASSERT_EQ(done.seen.size(), 1u);
    // A play that was faded out did not reach its end, so it is reported as not completed.
    EXPECT_FALSE(done.seen[0].completed);

    EXPECT_FALSE(audio.fadeOut(4, 100));  // nothing left to fade
}

TEST_F(AudioTest, FadeBelongsToThePlayNotTheChannel) {
    // The next sound on a channel plays at full level, whether the fade had
    // finished or was still under way when it started.
    for (int fadedFrames : {5000, 1000}) {
        // At 100000 frames the sound is far longer than the fade and the frames rendered, so its
        // own end plays no part. After 5000 frames the 4410 frame fade is over; after 1000 it is
        // not.
        audio.play(constantSound(100000, 0.5f), {.channel = 4});
        audio.fadeOut(4, 100);
        render(audio, fadedFrames);
        audio.play(constantSound(100000, 0.5f), {.channel = 4});
        const auto out = render(audio, 4410);
        EXPECT_EQ(left(out, 0), 0.5f) << fadedFrames;
        EXPECT_EQ(left(out, 4409), 0.5f) << fadedFrames;
        audio.stop(4);
    }
    // And so does its pitch.
    audio.play(constantSound(1000, 0.5f), {.channel = 4});
    audio.setPitch(4, 2);
    audio.play(constantSound(1000, 0.5f), {.channel = 4});
    // Had the pitch of 2 stayed with the channel, this play would last 500 frames.
    EXPECT_EQ(soundingFrames(render(audio, 2000)), 1000);
}

TEST_F(AudioTest, DurationLimitEndsThePlayAsCompleted) {
    // Anything but a positive, sensible limit is no limit.
    const std::pair<double, int> cases[] = {{100, 4410},   {10.5, 463},    {0, 8000},
                                            {-5, 8000},    {NAN, 8000},    {INFINITY, 8000},
                                            {1e300, 8000}, {1000000, 8000}};
    for (auto [ms, frames] : cases) {
        Completions done;
        audio.play(constantSound(8000, 0.5f),
                   {.channel = 2, .durationMs = ms, .onComplete = done.callback()});
        EXPECT_EQ(soundingFrames(render(audio, 9000)), frames) << ms;
        engine::runPosted();
        ASSERT_EQ(done.seen.size(), 1u) << ms;
        EXPECT_TRUE(done.seen[0].completed);
        EXPECT_EQ(done.seen[0].channel, 2);
    }
}

TEST_F(AudioTest, LoopsReplayTheSound) {
    constexpr int n = 500;
    // loops counts the repeats after the first pass, so 3 gives four passes. The ramp ends on a
    // value above 0, which makes soundingFrames exact here.
    const std::pair<int, int> cases[] = {{0, n}, {1, 2 * n}, {3, 4 * n}};
    for (auto [loops, frames] : cases) {
        audio.play(rampSound(n), {.channel = 2, .loops = loops});
        const auto out = render(audio, 5 * n);
        EXPECT_EQ(soundingFrames(out), frames) << loops;
        if (loops) {  // each loop starts again at frame 0
            EXPECT_EQ(left(out, n), 0.f);
            EXPECT_EQ(left(out, n + 1), 1.f / n);
        }
    }

    Completions done;
    // -1 repeats until stopped: after 50 passes it still plays, and the stop reports it as not
    // completed.
    audio.play(rampSound(n), {.channel = 2, .loops = -1, .onComplete = done.callback()});
    render(audio, 50 * n);
    EXPECT_TRUE(audio.isChannelPlaying(2));
    audio.stop(2);
    engine::runPosted();
    ASSERT_EQ(done.seen.size(), 1u);
    EXPECT_FALSE(done.seen[0].completed);
}

TEST_F(AudioTest, CompletionIsPostedToTheMainLoopNotRunInline) {
    Completions done;
    auto sound = constantSound(300, 0.5f);
    audio.play(sound, {.channel = 3, .onComplete = done.callback()});
    render(audio, 1000);
    // The sound ended 700 frames ago inside render, yet its callback has not run. It waits for
    // runPosted, so callbacks never run on the thread that mixes.
    EXPECT_TRUE(done.seen.empty());
    engine::runPosted();
    ASSERT_EQ(done.seen.size(), 1u);
    EXPECT_EQ(done.seen[0].channel, 3);
    EXPECT_TRUE(done.seen[0].completed);
    EXPECT_EQ(done.seen[0].sound, sound);

    // Stopped, and replaced by another play on its channel: posted as well.
    done.seen.clear();
    audio.play(sound, {.channel = 3, .onComplete = done.callback()});
    audio.stop(3);
    audio.play(sound, {.channel = 3, .onComplete = done.callback()});
    // This play takes the channel from the one before, which is then reported as not completed. It
    // has no callback itself, so two completions arrive, not three.
    audio.play(sound, {.channel = 3});
    EXPECT_TRUE(done.seen.empty());
    engine::runPosted();
    ASSERT_EQ(done.seen.size(), 2u);
    EXPECT_FALSE(done.seen[0].completed);
    EXPECT_FALSE(done.seen[1].completed);
}

TEST_F(AudioTest, FindFreeChannelAndFirstFreePlay) {
    auto held = constantSound(10, 0.1f);
    // Leaves 6 as the lowest free channel and 8 as the next one.
    for (int ch : {1, 2, 3, 4, 5, 7})
        audio.play(held, {.channel = ch, .loops = -1});
    // The search goes upward only and does not wrap round. A start below 1 counts as 1, and past
    // 32 there is nothing to find, which gives 0.
    const std::pair<int, int> cases[] = {{-4, 6}, {0, 6},   {1, 6}, {6, 6},
                                         {7, 8},  {32, 32}, {33, 0}};
    for (auto [from, free] : cases)
        EXPECT_EQ(audio.findFreeChannel(from), free) << from;
    EXPECT_EQ(audio.play(held), 6);

    // Naming a channel replaces what plays there, so this fills all 32, the busy ones included. A
    // play without a channel needs a free one and then returns 0.
    for (int ch = 1; ch <= Audio::kChannels; ++ch)
        audio.play(held, {.channel = ch, .loops = -1});
    EXPECT_EQ(audio.findFreeChannel(1), 0);
    LogCapture log;
    EXPECT_EQ(audio.play(held), 0);
    EXPECT_TRUE(log.has(LogLevel::Warning, "busy"));

    // Refused plays.
    EXPECT_EQ(audio.play(nullptr), 0);
    EXPECT_EQ(audio.play(held, {.channel = 33}), 0);
    EXPECT_EQ(audio.play(held, {.channel = -1}), 0);
    // A sound without any frames is refused like a null one.
    EXPECT_EQ(audio.play(std::make_shared<engine::Sound>(std::vector<float>{}, false)), 0);
}

TEST_F(AudioTest, PauseHoldsThePositionAndStopFreesTheChannel) {
    audio.play(constantSound(1000, 0.5f), {.channel = 2});
    render(audio, 300);
    ASSERT_TRUE(audio.pause(2));
    EXPECT_FALSE(audio.isChannelPlaying(2));
    EXPECT_EQ(audio.findFreeChannel(2), 3);  // paused is not free
    EXPECT_EQ(soundingFrames(render(audio, 500)), 0);
    EXPECT_FALSE(audio.pause(2));
    ASSERT_TRUE(audio.resume(2));
    // 300 of the 1000 frames were heard before the pause, and the 500 silent ones did not use up
    // any, so 700 are left.
    EXPECT_EQ(soundingFrames(render(audio, 1000)), 700);
    EXPECT_FALSE(audio.resume(2));

    for (int ch : {2, 3, 4})
        audio.play(constantSound(1000, 0.5f), {.channel = ch});
    EXPECT_TRUE(audio.stop(3));
    EXPECT_FALSE(audio.stop(3));
    EXPECT_FALSE(audio.isChannelPlaying(3));
    EXPECT_TRUE(audio.isChannelPlaying(2));
    // Channel 0 stands for all channels at once: 2 and 4 stop here, and the search finds channel 1
    // free with nothing left to hear.
    EXPECT_TRUE(audio.stop(0));
    EXPECT_EQ(audio.findFreeChannel(1), 1);
    EXPECT_EQ(soundingFrames(render(audio, 100)), 0);

    audio.play(constantSound(1000, 0.5f), {.channel = 7});
    audio.stopAll();
    EXPECT_FALSE(audio.isChannelPlaying(7));
}

TEST_F(AudioTest, StreamKeepsItsPositionAcrossPlaysAndRewinds) {
    constexpr int n = 1000;
    auto stream = rampSound(n, true);
    ASSERT_EQ(audio.play(stream, {.channel = 1}), 1);
    render(audio, 300);
    audio.stop(1);
    audio.play(stream, {.channel = 1});
    // A stream stores its position in the sound, not in the channel. After 300 frames and a stop,
    // the next play goes on at frame 300, and the ramp reads 0.3.
    EXPECT_FLOAT_EQ(left(render(audio, 1), 0), 300.f / n);

    // One position, so one channel at a time.
    {
        LogCapture log;
        EXPECT_EQ(audio.play(stream, {.channel = 2}), 0);
        EXPECT_TRUE(log.has(LogLevel::Warning, "already plays on channel 1"));
    }

    ASSERT_TRUE(audio.rewind(stream));  // while it plays
    EXPECT_EQ(left(render(audio, 1), 0), 0.f);
    audio.stop(1);
    // Without this the next play would go on at frame 1, where the last one was stopped.
    audio.rewind(stream);  // while it does not
    audio.play(stream, {.channel = 1});
    EXPECT_EQ(left(render(audio, 1), 0), 0.f);

    // Played out, it starts over.
    render(audio, 2 * n);
    audio.play(stream, {.channel = 1});
    EXPECT_EQ(left(render(audio, 1), 0), 0.f);

    // Sounds that are not streams start at frame 0 with each play and have no position to put
    // back.
    EXPECT_FALSE(audio.rewind(rampSound(n)));  // not a stream
    EXPECT_FALSE(audio.rewind(nullptr));
}

TEST_F(AudioTest, ReleaseStopsItsChannelsAndRefusesPlay) {
    Completions done;
    auto sound = constantSound(10000, 0.5f);
    audio.play(sound, {.channel = 2, .onComplete = done.callback()});
    audio.play(sound, {.channel = 3, .onComplete = done.callback()});
    audio.release(sound);
    EXPECT_EQ(audio.findFreeChannel(1), 1);
    EXPECT_FALSE(audio.isChannelPlaying(2));
    EXPECT_FALSE(audio.isChannelPlaying(3));
    EXPECT_EQ(soundingFrames(render(audio, 100)), 0);
    engine::runPosted();
    // Release ends both plays, and each of them still posts its completion.
    EXPECT_EQ(done.seen.size(), 2u);
    LogCapture log;
    EXPECT_EQ(audio.play(sound), 0);
    EXPECT_TRUE(log.has(LogLevel::Warning, "released"));
}

TEST_F(AudioTest, DecodesTheUsualFormatsAtTheMixerRate) {
    TempDir dir;
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2},
        {"low.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"high.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half a second at the file's own rate, whatever that is, so that each file must come out
        // 500 ms long. A file at 22050 Hz played without conversion would last half that time and
        // sound at 880 Hz.
        writeSoundFile(dir / c.name, c.format, c.rate, c.channels, c.rate / 2, sine(440, c.rate));
        auto sound = audio.loadSound(dir / c.name);
        ASSERT_TRUE(sound);
        EXPECT_FALSE(sound->isStream());
        // MP3 frames add a little padding.
        EXPECT_NEAR(sound->durationMs(), 500, c.format & SF_FORMAT_MPEG ? 80 : 1);

        audio.play(sound, {.channel = 2});
        const auto out = render(audio, 8192);
        // Measuring starts at frame 2048, clear of the silence a codec may put before the tone. A
        // sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
        EXPECT_NEAR(fundamentalHz(out, 2048, 4096), 440, 4);
        EXPECT_NEAR(rms(out, 2048, 4096), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_NEAR(out[2 * 3000], out[2 * 3000 + 1], 0.02);  // mono reaches both sides
        audio.stop(2);
    }
    writeSoundFile(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410,
                   sine(440, 44100));
    auto stream = audio.loadStream(dir / "song.wav");
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isStream());
    EXPECT_EQ(stream->frames(), 4410u);
}

TEST_F(AudioTest, MissingOrCorruptFileIsNullWithAnError) {
    TempDir dir;
    writeSoundFile(dir / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000,
                   sine(440, 44100));
    std::string good;
    {
        std::FILE* f = std::fopen((dir / "good.wav").c_str(), "rb");
        char buf[64];
        // The first 64 bytes are enough: the plain WAV header takes 44, and the header-only case
        // below is cut there, before the first sample.
        good.assign(buf, std::fread(buf, 1, sizeof buf, f));
        std::fclose(f);
    }
    auto writeBytes = [&](const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return dir / name;
    };
    std::filesystem::create_directory(dir / "folder.wav");
    const std::filesystem::path cases[] = {
        dir / "missing.wav",
        writeBytes("empty.mp3", ""),
        writeBytes("garbage.wav", std::string(4096, '\x5a')),
        writeBytes("garbage.ogg", "OggS" + std::string(500, '\x01')),
        writeBytes("header-only.wav", good.substr(0, 44)),
        dir / "folder.wav",
    };
    for (const auto& path : cases) {
        // A new capture for each path, so that the error from one file cannot satisfy the check
        // for the next.
        LogCapture log;
        EXPECT_FALSE(audio.loadSound(path)) << path;
        EXPECT_FALSE(audio.loadStream(path)) << path;
        EXPECT_TRUE(log.has(LogLevel::Error, path.string())) << path;
    }
}

TEST_F(AudioTest, SynthIsMixedInAndNotPulledWhileSuspended) {
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    engine::Synth& synth = audio.synth();
    ASSERT_TRUE(synth.init());
    ASSERT_GT(synth.loadSoundFont(kSoundFont), 0);
    // The synth is not exactly silent when idle, so this check needs a small threshold, while the
    // suspended one below can ask for 0.
    EXPECT_LT(rms(render(audio, 2048)), 1e-6);  // the effects' faint floor
    // Key 69 is the A at 440 Hz, the pitch measured after the resume. The note is not struck again
    // in between: it has to outlast the suspension.
    synth.noteOn(0, 69, 100);
    EXPECT_GT(rms(render(audio, 4096)), 1e-3);

    synth.suspend();
    EXPECT_EQ(rms(render(audio, 4096)), 0);
    synth.resume();
    const auto out = render(audio, 4096);
    EXPECT_GT(rms(out), 1e-3);
    EXPECT_NEAR(fundamentalHz(out, 0, 4096), 440, 6);

    // The master volume covers the synth as well as the channels.
    audio.setMasterVolume(0);
    EXPECT_EQ(rms(render(audio, 1024)), 0);
}

TEST_F(AudioTest, ProcessWideMixerResetsClean) {
    Audio& a = Audio::get();
    EXPECT_EQ(&a, &Audio::get());
    a.setMasterVolume(0.3);
    a.play(constantSound(1000, 0.5f), {.channel = 5});
    Audio::reset();
    // The mixer is fetched anew after reset, and a is not used again. The values checked are the
    // ones a new mixer starts with.
    Audio& b = Audio::get();
    EXPECT_EQ(b.masterVolume(), 1);
    EXPECT_EQ(b.findFreeChannel(1), 1);
    Audio::reset();
}

// Sets an environment variable for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive it. An empty old_ means that the variable was not set, and the destructor then
        // removes it.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(AudioTest, WithoutASoundDeviceFallsBackToSilenceAndSaysSoOnce) {
    // Has to be in place before open, which is when the driver is chosen. No driver has this name,
    // so the real one cannot start.
    ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    ASSERT_TRUE(audio.open());
    EXPECT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.driverName(), "dummy");
    float out[2 * 16];
    EXPECT_FALSE(audio.render(out, 16));  // the device pulls the mix now
    audio.close();
    EXPECT_FALSE(audio.isOpen());
    EXPECT_TRUE(audio.render(out, 16));
    // Opening again falls back again, but the message must not be repeated: the count below covers
    // both calls.
    ASSERT_TRUE(audio.open());
    audio.close();

    int said = 0;
    for (const auto& line : log.lines)
        if (line.text.find("dummy") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
}

TEST_F(AudioTest, DeviceThreadPlaysWhileTheMainThreadWorks) {
    ASSERT_TRUE(audio.open());
    const bool haveSynth = std::filesystem::exists(kSoundFont) && audio.synth().init() &&
                           audio.synth().loadSoundFont(kSoundFont) > 0;
    Completions done;
    // 4410 frames last 100 ms. The two plays sit on channels 1 and 32, while the loop below
    // touches only 2 to 31, so nothing but the device can end them.
    auto shortSound = constantSound(4410, 0.1f);
    audio.play(shortSound, {.channel = 1, .onComplete = done.callback()});
    audio.play(shortSound, {.channel = 32, .onComplete = done.callback()});

    // Main-thread calls race the device's callback; the sanitizers watch.
    auto busy = constantSound(441, 0.1f);
    // Runs until both completions have arrived. The cap of 20000 rounds, each at least 250
    // microseconds long, allows at least 5 seconds before the test gives up.
    for (int i = 0; done.seen.size() < 2 && i < 20000; ++i) {
        // The loop counts go through -1, 0 and 1, so endless plays, single ones and repeats are
        // all replaced, faded and stopped while the device mixes.
        const int ch = audio.play(busy, {.channel = 2 + i % 30, .loops = i % 3 - 1});
        audio.setPitch(ch, 0.5 + (i % 4));
        if (i % 5 == 0) audio.fadeOut(ch, 5);
        if (i % 7 == 0) audio.stop(2 + (i * 3) % 30);
        if (haveSynth) {
            audio.synth().noteOn(i % 16, 40 + i % 40, 90);
            audio.synth().noteOff((i + 5) % 16, 40 + (i + 5) % 40);
        }
        engine::runPosted();
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    // Closing first means that the device no longer pulls the mix, so the runPosted after it
    // delivers whatever was still queued.
    audio.close();
    engine::runPosted();
    ASSERT_EQ(done.seen.size(), 2u) << "the device never played the sounds out";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(done.seen[i].completed);
        // The sounds end on the device's thread, but the callbacks must have run on the thread
        // that called runPosted.
        EXPECT_EQ(done.threads[i], std::this_thread::get_id());
    }
}

}  // namespace
