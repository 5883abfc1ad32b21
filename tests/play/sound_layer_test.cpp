#include <cmath>
#include <cstring>

#include "PlayFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/MainQueue.h"
#include "play/PianoNotes.h"

using zirvo::SoundManager;
using zirvo::SoundNote;

namespace {

// A mono 16-bit WAV of a steady tone; the sound layer's ".mp3" names are
// decoded by their content.
void writeTone(const std::filesystem::path& path, double ms) {
    const int rate = 44100;
    const auto frames = static_cast<std::uint32_t>(rate * ms / 1000);
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) {
        // Sends the lowest byte first, as WAV files require, whatever the machine's own byte
        // order.
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The size in the header counts everything after this field: 36 bytes of header plus two per
    // frame. A tone of 200 ms has 8820 frames, so this is 36 + 17640 = 17676.
    u32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // A format block of 16 bytes: plain PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample. With 16-bit mono a frame is two bytes, hence rate * 2.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(frames * 2);
    // The peak of 12000 stays well below the 32767 a 16-bit sample can hold, so nothing clips.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(std::uint16_t(std::int16_t(12000 * std::sin(2 * M_PI * 440 * i / rate))));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// The defaults give a note without a track name, so no program or velocity factor is chosen by
// name.
SoundNote note(int key, double ms, double velocity = 100, int channel = 0,
               std::optional<std::string> track = std::nullopt) {
    SoundNote n;
    n.key = key;
    n.duration = ms;
    n.velocity = velocity;
    n.channel = channel;
    n.track = std::move(track);
    return n;
}

// Switches the synthesizer off after the common setup, so notes go to the mixer and the recorded
// plugin calls should stay empty.
class SampleModeTest : public playtest::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        useSynthesizer(false);
    }
    std::filesystem::path keyboard() const { return root_ / "sfx" / "keyboard"; }

    // Clock, timers and the mix in step, 10 ms at a time; the mean level of
    // the last slice.
    double run(double ms) {
        // A slice is 441 stereo frames, 10 ms at 44100 Hz, matching the clock step. Timers fire
        // first, then sound is mixed, then posted work runs, so a sound that ends during the slice
        // has been reported to the layer before the next one. The level is overwritten for each
        // slice, so the last one counts.
        double level = 0;
        for (double t = 0; t < ms; t += 10) {
            step(10);
            std::vector<float> out(441 * 2);
            engine::Audio::get().render(out.data(), 441);
            engine::runPosted();
            level = 0;
            for (float v : out)
                level += std::fabs(v);
            level /= out.size();
        }
        return level;
    }
};

// Key 61 is one semitone from both 60 and 62 and takes the higher, while key 70 takes 69, which is
// nearer than 72. Keys beyond the recorded range take the end samples: 20 gets 36 and 120 gets
// 108.
TEST(SoundLayer, EachKeyTakesTheNearestSampleTheHigherOneBelowKey69) {
    const std::pair<int, int> cases[] = {{60, 60}, {61, 62},   {73, 72}, {20, 36},  {120, 108},
                                         {37, 38}, {68, 69},   {70, 69}, {71, 72},  {107, 108},
                                         {36, 36}, {108, 108}, {44, 45}, {102, 101}};
    for (auto [key, sample] : cases)
        EXPECT_EQ(SoundManager::nearestSample(key), sample) << key;
}

// A number after "melody_" counts from 1 and programs count from 0, so melody_41 gives 40.
// Instrument words are found anywhere in the name, as in "my cello". A name that yields no usable
// number or word gives nothing, and strings_0 is one such case.
TEST(SoundLayer, TrackNamesSelectProgramsAndVelocityFactors) {
    const std::pair<const char*, std::optional<int>> programs[] = {{"melody_41", 40},
                                                                   {"violin", 40},
                                                                   {"my cello", 42},
                                                                   {"guitar", 14},
                                                                   {"synth pad", 51},
                                                                   {"chords", 0},
                                                                   {"bass", std::nullopt},
                                                                   {"piano_x", std::nullopt},
                                                                   {"strings_0", std::nullopt},
                                                                   {"viola", 41}};
    for (auto [name, program] : programs)
        EXPECT_EQ(SoundManager::programForTrack(name), program) << name;
    EXPECT_EQ(SoundManager::velocityFactor("violin 1"), 0.5);
    EXPECT_EQ(SoundManager::velocityFactor("melody"), 1);
    EXPECT_EQ(SoundManager::velocityFactor(""), 1);
}

// Keys count from 1 at A0 to 88 at C8, and a trailing S raises by a semitone. E and B have no
// black key above them, so the S is ignored there: E1S is 8 like E1, and B3S is 39, one below C4
// at 40.
TEST(SoundLayer, PianoKeyNames) {
    const std::pair<std::optional<std::string_view>, std::optional<int>> cases[] = {
        {"C4", 40},
        {"A0", 1},
        {"A0S", 2},
        {"C8", 88},
        {"E1S", 8},
        {"E1", 8},
        {"B3S", 39},
        {"H2", std::nullopt},
        {std::nullopt, std::nullopt},
        {"C1S", 5}};
    for (auto [name, index] : cases)
        EXPECT_EQ(PianoNotes::getIndex(name), index) << name.value_or("(none)");
    EXPECT_EQ(PianoNotes::names().size(), 88u);
    EXPECT_EQ(PianoNotes::getNotes("C4", "E4"),
              (std::vector<std::string>{"C4", "C4S", "D4", "D4S", "E4"}));
    // An unknown first name starts the range at A0 and an unknown last name ends it at C8, while a
    // missing last name gives the first key alone.
    EXPECT_EQ(PianoNotes::getNotes("nope", "A0S"), (std::vector<std::string>{"A0", "A0S"}));
    EXPECT_EQ(PianoNotes::getNotes("A0", std::nullopt), (std::vector<std::string>{"A0"}));
    EXPECT_EQ(PianoNotes::getNotes("B7", "nope").back(), "C8");
    EXPECT_EQ(PianoNotes::getNote(40), "C4");
    EXPECT_EQ(PianoNotes::getNote(89), std::nullopt);
}

TEST_F(SampleModeTest, NotesPlayTheirSampleAtTheirVolumeForTheirLengthThenFade) {
    writeTone(keyboard() / "60.mp3", 4000);
    writeTone(keyboard() / "108.mp3", 4000);
    auto& sound = SoundManager::get();
    bool done = false;
    // The callback runs before the call returns, even though most of the sample files are missing
    // here.
    sound.addAllPianoSounds([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(sound.isLoaded("60"));
    EXPECT_FALSE(sound.isLoaded("62"));  // a missing file leaves no entry

    sound.playNotebyId(note(60, 500, 127));
    // The first channel the layer hands out is 2.
    ASSERT_EQ(sound.channelsInUse(), std::vector<int>{2});
    EXPECT_EQ(engine::Audio::get().volume(2), 1);
    const double full = run(400);
    EXPECT_GT(full, 0.01);
    run(500);  // the fade began at 500 ms
    // The fade lasts 1000 ms from the note's end at 500. At 1200 ms the level must have dropped
    // clearly, and the channel must be free just after 1500.
    const double fading = run(300);
    EXPECT_LT(fading, full * 0.8);
    run(290);  // 1490 ms
    EXPECT_TRUE(engine::Audio::get().isChannelPlaying(2));
    run(30);
    EXPECT_FALSE(engine::Audio::get().isChannelPlaying(2));
    EXPECT_TRUE(sound.channelsInUse().empty());

    // Velocity 0 still plays, silently, and holds a channel. That's why one channel is in use
    // after the next note, which plays nothing.
    sound.playNotebyId(note(60, 500, 0));
    EXPECT_EQ(engine::Audio::get().volume(2), 0);
    sound.playNotebyId(note(62, 500));  // 62 has no sample: nothing plays
    EXPECT_EQ(sound.channelsInUse().size(), 1u);

    // Key 120 takes sample 108 an octave up: twice as fast, half as long.
    engine::Audio::get().stopAll();
    // The ends of the stopped sounds reach the layer as posted work; without running it they would
    // still count as in use.
    engine::runPosted();
    sound.playNotebyId(note(120, 10000));
    ASSERT_EQ(sound.channelsInUse().size(), 1u);
    const int ch = sound.channelsInUse().front();
    // The sample of 4000 ms takes 2000 ms at double rate. It still plays at 1900 and has ended by
    // 2100, long before the 10000 ms asked for.
    run(1900);
    EXPECT_TRUE(engine::Audio::get().isChannelPlaying(ch));
    run(200);
    EXPECT_FALSE(engine::Audio::get().isChannelPlaying(ch));
}

// The rate is the layer's own: 2 to the power of the key's distance from its
// sample in semitones over 12, set with the play itself.
TEST_F(SampleModeTest, EachKeyShiftsItsSamplesPitchByItsDistance) {
    for (int sample : {36, 60, 62, 72, 108})
        writeTone(keyboard() / (std::to_string(sample) + ".mp3"), 200);
    auto& sound = SoundManager::get();
    sound.addAllPianoSounds();
    // Key 20 shows the largest shift: its sample is 36, so it plays 16 semitones lower at a rate
    // of about 0.397. Key 120 is 12 above sample 108, which is exactly double.
    const std::pair<int, double> cases[] = {{60, 1.0},
                                            {61, std::pow(2.0, -1 / 12.0)},
                                            {73, std::pow(2.0, 1 / 12.0)},
                                            {20, std::pow(2.0, -16 / 12.0)},
                                            {120, 2.0}};
    for (auto [key, rate] : cases) {
        // Empties the layer between cases, so that the one channel in use belongs to the key being
        // tested.
        engine::Audio::get().stopAll();
        engine::runPosted();
        sound.playNotebyId(note(key, 100));
        ASSERT_EQ(sound.channelsInUse().size(), 1u) << key;
        EXPECT_DOUBLE_EQ(engine::Audio::get().pitch(sound.channelsInUse().front()), rate) << key;
    }
}

// Buttons reach the sound layer through a hook. Without a hook, or with no sound set, the press is
// still handled and the button keeps its disabled look.
TEST_F(SampleModeTest, ADisabledButtonPlaysItsSoundThroughTheLayer) {
    writeTone(keyboard() / "60.mp3", 4000);
    SoundManager::get().addAllPianoSounds();
    auto button = zirvo::ActionButton::create(
        {.normal = engine::Rect::create(100, 60), .disabled = engine::Rect::create(100, 60)});
    button->setEnabled(false);
    engine::TouchEvent press;
    struct Case {
        const char* what;
        std::string sound;
        bool loaded;
        std::vector<int> playing;
    };
    const Case cases[] = {
        {"no sound set", "", true, {}},
        {"before the layer loads", "60", false, {}},
        {"the layer loaded", "60", true, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Audio::get().stopAll();
        engine::runPosted();
        if (!c.loaded) zirvo::setButtonSoundHook(nullptr);
        button->disabledSound = c.sound;
        EXPECT_TRUE(button->onPress(press));
        EXPECT_EQ(SoundManager::get().channelsInUse(), c.playing);
        EXPECT_EQ(button->displayState, "disabled");
        // Installs the hook again for the next case, since an earlier one may have removed it.
        loadSoundModules(plugin);
    }
}

TEST_F(SampleModeTest, WithEveryChannelBusyTheOldestSoundGivesWay) {
    writeTone(keyboard() / "60.mp3", 5000);
    auto& sound = SoundManager::get();
    sound.addNoteSoundById(60, "keyboard/");
    // Fills the 31 channels from 2 to 32. One more sound stops the oldest, on channel 2, and takes
    // its place.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(sound.playSound("60"), 2 + i);
    EXPECT_EQ(sound.playSound("60"), 2);
    // Channels in use are listed from oldest to newest, so the reused channel 2 moves from the
    // front to the end.
    std::vector<int> expected;
    for (int ch = 3; ch <= 32; ++ch)
        expected.push_back(ch);
    expected.push_back(2);
    run(20);  // the stopped sound's end arrives and changes nothing
    EXPECT_EQ(sound.channelsInUse(), expected);
    // No sample was loaded under this name, so nothing is started and no playing sound is stopped
    // for it.
    EXPECT_EQ(sound.playSound("61"), std::nullopt);
}

TEST_F(SampleModeTest, AFadeMeantForAnEarlierSoundLeavesTheNextSoundOnItsChannel) {
    writeTone(keyboard() / "60.mp3", 5000);
    auto& sound = SoundManager::get();
    sound.addNoteSoundById(60, "keyboard/");
    sound.playSound("60", {std::nullopt, 300.0});
    // Stops the sound before its 300 ms are over while its fade is still to come, so the next
    // sound gets the same channel.
    engine::Audio::get().stop(2);
    engine::runPosted();
    EXPECT_EQ(sound.playSound("60"), 2);
    // The old fade would have begun at 300 ms and ended by 1300, so a sound still playing after
    // 1500 ms was not touched by it.
    run(1500);  // the first sound's fade would have ended the second by now
    EXPECT_TRUE(engine::Audio::get().isChannelPlaying(2));
}

// Samples need no engine start and no programs, so both starts answer true before they return and
// no melody channel is reported.
TEST_F(SampleModeTest, StartingNeedsNothingAndNoteOffsDoNothing) {
    auto& sound = SoundManager::get();
    std::vector<bool> results;
    sound.initSoundEngine([&](bool ok) { results.push_back(ok); });
    sound.loadSound([&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(sound.setMIDITrackChannel({{"melody_41", 0}}), std::nullopt);
    sound.playNoteOff(note(60, 100));
    EXPECT_TRUE(plugin->calls.empty());
}

// Keeps the synthesizer mode in which notes become plugin calls; no samples are written here.
class SynthModeTest : public playtest::PlayTest {};

TEST_F(SynthModeTest, TracksGetTheirProgramsAndTheMelodysChannelIsReturned) {
    const std::map<std::string, int> tracks{
        {"melody_41", 0}, {"violin", 1}, {"a cello", 2}, {"bass", 3}, {"piano_x", 4}};
    EXPECT_EQ(SoundManager::get().setMIDITrackChannel(tracks), 0);
    // Collected per channel. Channels 3 and 4 are missing from the result because neither "bass"
    // nor "piano_x" selects a program.
    std::map<int, int> programs;
    for (const auto& c : plugin->of("program"))
        programs[c.channel] = c.a;
    EXPECT_EQ(programs, (std::map<int, int>{{0, 40}, {1, 40}, {2, 42}}));
}

TEST_F(SynthModeTest, NotesReachTheSynthesizerWithTheirTrackVelocityOnCopies) {
    auto& sound = SoundManager::get();
    const SoundNote violin = note(64, 500, 100, 2, "violin");
    sound.playNotebyId(violin);
    EXPECT_EQ(violin.velocity, 100);  // the caller's note stays as it was
    ASSERT_EQ(plugin->of("noteOn").size(), 1u);
    // The violin factor of 0.5 turns velocity 100 into 50. The last number is the clock time of
    // the call.
    EXPECT_EQ(plugin->of("noteOn")[0], (playtest::PluginCall{"noteOn", 2, 64, 50, 1000}));
    // The note lasts 500 ms: at 499 nothing has been sent, and the next step of 2 ms crosses the
    // end.
    advance(499);
    EXPECT_TRUE(plugin->of("noteOff").empty());
    step(2);
    EXPECT_EQ(plugin->calls.back().op, "noteOff");
    // Controller 64, the sustain pedal, is set to 0 just before the note-off and at the same time.
    // A pedal still held down would let the note ring on after its note-off.
    EXPECT_EQ(plugin->calls[plugin->calls.size() - 2],
              (playtest::PluginCall{"cc", 2, 64, 0, plugin->calls.back().at}));

    plugin->calls.clear();
    // This direct call skips the track's factor, so the velocity arrives as 80, and it schedules
    // no note-off; the caller has to end the note.
    sound.playNoteOn(note(60, 0, 80, 1, "violin"));  // no factor, no end
    sound.playNoteWithDuration(note(62, 300, 90, 1));
    advance(400);
    const std::vector<std::string> ops = [&] {
        std::vector<std::string> out;
        for (const auto& c : plugin->calls)
            out.push_back(c.op + std::to_string(c.a));
        return out;
    }();
    EXPECT_EQ(ops, (std::vector<std::string>{"noteOn60", "noteOn62", "cc64", "noteOff62"}));
    EXPECT_EQ(plugin->calls[0].b, 80);
}

TEST_F(SynthModeTest, StartingChecksInitialisesAndLoadsTheChosenSoundFont) {
    auto& sound = SoundManager::get();
    std::optional<bool> started;
    sound.initSoundEngine([&](bool ok) { started = ok; });
    // True here means that no answer has come yet, not that the start failed; the answer arrives
    // once the clock runs.
    EXPECT_FALSE(started);
    advance(120);
    EXPECT_EQ(started, true);
    EXPECT_TRUE(KSFluidSynth::get().inited);

    std::ofstream(root_ / "res" / "default.sf2") << "sf";
    std::ofstream(root_ / "res" / "mine.sf2") << "sf";
    // A file name is looked up in the resource folder, a path is passed on as it stands, and
    // forcing the default overrides the setting. A named file that doesn't exist is refused.
    struct Case {
        std::optional<SoundfontFile> setting;
        bool forceDefault;
        std::optional<std::string> loaded;  // nothing: refused at once
    } cases[] = {
        {std::nullopt, false, (root_ / "res" / "default.sf2").string()},
        {SoundfontFile{"mine.sf2", std::nullopt}, false, (root_ / "res" / "mine.sf2").string()},
        {SoundfontFile{std::nullopt, "/some/where.sf2"}, false, "/some/where.sf2"},
        {SoundfontFile{"mine.sf2", std::nullopt}, true, (root_ / "res" / "default.sf2").string()},
        {SoundfontFile{"missing.sf2", std::nullopt}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        Application::get().settings.soundfontFile = c.setting;
        // Cleared so that the font of the case before can't pass for this one.
        plugin->lastSoundFont.clear();
        std::optional<bool> loaded;
        sound.loadSound([&](bool ok) { loaded = ok; }, c.forceDefault);
        if (!c.loaded) {
            // Checked before the clock moves, because a missing file is answered within the call
            // itself.
            EXPECT_EQ(loaded, false);
            continue;
        }
        advance(120);
        EXPECT_EQ(loaded, true);
        EXPECT_EQ(plugin->lastSoundFont, *c.loaded);
    }
}

// Whatever keeps the synthesizer from starting, the loading scene hears it.
TEST_F(SynthModeTest, StartingAlwaysAnswers) {
    // The two actions sit on either side of the start, so a case can break the wrapper beforehand
    // or while the start is still waiting.
    struct Case {
        const char* name;
        std::function<void()> arrange;    // before the start
        std::function<void()> meanwhile;  // after it, before the clock runs
    };
    const Case cases[] = {
        {"no wrapper", [] { SoundManager::load({}); }, [] {}},
        {"the wrapper gone after its availability check",
         [] {
             // The counter is shared because the function holding it may be copied; each copy must
             // count the same requests. The first request gets the wrapper and later ones get
             // null.
             auto asked = std::make_shared<int>(0);
             zirvo::SoundLayerParts parts;
             parts.synthesizer = [asked]() -> zirvo::SynthesizerWrapper* {
                 return (*asked)++ == 0 ? &KSFluidSynth::get() : nullptr;
             };
             SoundManager::load(std::move(parts));
         },
         [] {}},
        {"the wrapper replaced while it retries",
         [this] {
             plugin->available = false;
             plugin->loadLibAnswers = {false};
         },
         [] { KSFluidSynth::reset(); }},
        {"the synthesizer never starts", [this] { plugin->initAnswers = {std::nullopt}; }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores a working synthesizer, since the case before left it broken.
        useSynthesizer(true);
        c.arrange();
        std::vector<bool> answers;
        SoundManager::get().initSoundEngine([&](bool ok) { answers.push_back(ok); });
        c.meanwhile();
        advance(1000);
        // Exactly one answer, false, within 1000 ms: silence would leave the caller waiting, and a
        // second answer would run its callback twice.
        EXPECT_EQ(answers, std::vector<bool>{false});
    }
}

TEST_F(SynthModeTest, WithoutAResourceSoundFontTheSystemsOneLoads) {
    const auto system = engine::System::get().soundFont();
    // The result depends on the machine, so the test is skipped where the system offers no
    // SoundFont. No default.sf2 is written here, which is what makes the layer turn to the
    // system's one.
    if (!system) GTEST_SKIP() << "no SoundFont on this machine";
    std::optional<bool> loaded;
    SoundManager::get().loadSound([&](bool ok) { loaded = ok; });
    advance(120);
    EXPECT_EQ(loaded, true);
    EXPECT_EQ(plugin->lastSoundFont, system->string());
}

}  // namespace
