/*
 * Drives the synthesizer wrapper against a scripted plugin and a clock that the tests move by
 * hand. A typical test queues the plugin's answers, calls the one shared wrapper object, lets time
 * pass and compares the outcome with the calls the plugin recorded. Answers that follow retries
 * are collected by a helper that steps the clock, while those expected at once are read straight
 * after the call.
 */
#include "PlayFixture.h"
#include "engine/testing/Harness.h"
#include "play/KSFluidSynth.h"

namespace {

class SynthWrapperTest : public playtest::PlayTest {
  protected:
    KSFluidSynth& synth() { return KSFluidSynth::get(); }

    // The outcome of a retried call and the clock reading when it came.
    struct Outcome {
        std::optional<bool> ok;
        double at = 0;
    };
    // Steps the clock until the callback answers, for at most 40 steps of 10, which leaves room
    // for the longest expected wait of 300. The result lives in a shared pointer because the
    // callback may still come after this returns. Without an answer the returned ok is empty,
    // which equals neither true nor false in the checks.
    template <typename Call>
    Outcome outcome(Call call) {
        auto o = std::make_shared<Outcome>();
        call([this, o](bool ok) {
            o->ok = ok;
            o->at = clock->now();
        });
        for (int i = 0; i < 40 && !o->ok; ++i)
            step(10);
        return *o;
    }
};

TEST_F(SynthWrapperTest, InitTriesThreeTimesAHundredMillisecondsApart) {
    // An empty answer and a plain false both use up a try, as the last row shows. One try ends at
    // 100 and three at 300, so even a first success is reported 100 after the call.
    struct Case {
        std::vector<std::optional<bool>> answers;
        bool ok;
        double after;
        std::size_t attempts;
    } cases[] = {
        {{true}, true, 100, 1},
        {{std::nullopt, std::nullopt, true}, true, 300, 3},
        {{std::nullopt, false, std::nullopt}, false, 300, 3},
    };
    for (const auto& c : cases) {
        useSynthesizer(true);
        plugin->initAnswers = c.answers;
        const double begin = clock->now();
        const auto o = outcome([&](auto done) { synth().init(done); });
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.at - begin, c.after);
        EXPECT_EQ(plugin->of("init").size(), c.attempts);
        EXPECT_EQ(synth().inited, c.ok);
    }
}

TEST_F(SynthWrapperTest, SoundFontLoadsRetryUntilAnIdAboveZero) {
    std::ofstream(root_ / "res" / "font.sf2") << "sf";
    plugin->sfLoadAnswers = {0, 0, 0};
    auto o = outcome([&](auto done) { synth().loadSounfont("font.sf2", std::nullopt, done); });
    EXPECT_EQ(o.ok, false);
    EXPECT_EQ(synth().resultLoad, 0);
    EXPECT_EQ(plugin->of("sfLoad").size(), 3u);
    EXPECT_EQ(plugin->of("sfLoad")[0].a, 1);  // presets reset

    // The second try brings 4, the first id above zero, so it ends the retries and is kept as the
    // result.
    plugin->sfLoadAnswers = {std::nullopt, 4};
    o = outcome([&](auto done) { synth().loadSounfont("font.sf2", std::nullopt, done); });
    EXPECT_EQ(o.ok, true);
    EXPECT_EQ(synth().resultLoad, 4);

    plugin->calls.clear();
    std::optional<bool> missing;
    synth().loadSounfont("none.sf2", std::nullopt, [&](bool ok) { missing = ok; });
    EXPECT_EQ(missing, false);  // at once, without trying
    EXPECT_TRUE(plugin->calls.empty());
}

TEST_F(SynthWrapperTest, AnUnavailablePluginIsReloadedUpToThreeTimes) {
    plugin->available = false;
    plugin->loadLibAnswers = {false, true};
    const double begin = clock->now();
    const auto o = outcome([&](auto done) { synth().checkAvailable(done); });
    EXPECT_EQ(o.ok, true);
    EXPECT_EQ(o.at - begin, 200);
    EXPECT_TRUE(synth().isAvailable);

    plugin->available = true;
    std::optional<bool> now;
    synth().checkAvailable([&](bool ok) { now = ok; });
    EXPECT_EQ(now, true);
}

TEST_F(SynthWrapperTest, ATimedNoteEndsWithSustainOffThenNoteOff) {
    zirvo::SoundNote n;
    n.key = 67;
    n.channel = 2;
    n.velocity = 90;
    n.duration = 500;
    EXPECT_TRUE(synth().playNote(n));
    ASSERT_EQ(plugin->calls.size(), 1u);
    EXPECT_EQ(plugin->calls[0], (playtest::PluginCall{"noteOn", 2, 67, 90, 1000}));
    // 490 falls just short of the note's 500; the 20 that follow make 510 and cross its end.
    advance(490);
    EXPECT_EQ(plugin->calls.size(), 1u);
    advance(20);
    ASSERT_EQ(plugin->calls.size(), 3u);
    EXPECT_EQ(plugin->calls[1].op, "cc");
    EXPECT_EQ(plugin->calls[1].channel, 2);
    EXPECT_EQ(plugin->calls[1].a, KSFluidSynth::CONTROL_SUSTAIN);
    EXPECT_EQ(plugin->calls[1].b, 0);
    EXPECT_EQ(plugin->calls[2].op, "noteOff");
    EXPECT_EQ(plugin->calls[2].a, 67);
}

TEST_F(SynthWrapperTest, NoteEndsNeverReachASynthesizerThatHasQuit) {
    zirvo::SoundNote n;
    n.duration = 500;
    synth().playNote(n);
    synth().quit();
    advance(600);
    synth().playNoteOn(n);
    synth().playNoteOff(n);
    std::vector<std::string> ops;
    for (const auto& c : plugin->calls)
        ops.push_back(c.op);
    // The 600 went past the note's end at 500, yet neither that end nor the two later calls add an
    // entry after "quit".
    EXPECT_EQ(ops, (std::vector<std::string>{"noteOn", "quit"}));
    EXPECT_FALSE(synth().inited);  // quitting says nothing of having started
}

TEST_F(SynthWrapperTest, SuspendAndResumeOfTheAppAreForwardedBeforeAnyStart) {
    engine::testing::Harness harness;
    zirvo::ManagedTimers::reset();
    useSynthesizer(true);  // loaded with the app running
    harness.app().suspended.emit();
    harness.app().resumed.emit();
    EXPECT_EQ(plugin->of("suspend").size(), 1u);
    EXPECT_EQ(plugin->of("resume").size(), 1u);
    EXPECT_FALSE(synth().inited);
}

TEST_F(SynthWrapperTest, WithoutASynthesizerTheStandInFailsToStart) {
    engine::System::get().set(engine::Capability::Synthesizer, false);
    KSFluidSynth::reset();
    KSFluidSynth::load();
    std::optional<bool> available;
    synth().checkAvailable([&](bool ok) { available = ok; });
    EXPECT_EQ(available, true);
    const auto o = outcome([&](auto done) { synth().init(done); });
    EXPECT_EQ(o.ok, false);
    EXPECT_FALSE(synth().inited);
}

}  // namespace
