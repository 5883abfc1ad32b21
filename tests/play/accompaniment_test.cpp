#include "RhythmFixture.h"

using playtest::MidiWriter;

namespace {

class AccompanimentTest : public playtest::RhythmTest {
  protected:
    // When the key's first note-on came, in ms after `since`; nothing if never.
    std::optional<double> noteOnAfter(int key, double since) const {
        for (const auto& c : plugin->of("noteOn"))
            if (c.a == key) return c.at - since;
        return std::nullopt;
    }
    std::optional<double> noteOffAfter(int key, double since) const {
        for (const auto& c : plugin->of("noteOff"))
            if (c.a == key && c.at >= since) return c.at - since;
        return std::nullopt;
    }
};

TEST_F(AccompanimentTest, AStepsAccompanimentStartsWithItsFirstStarAtThreeQuartersVelocity) {
    MidiWriter midi;
    midi.track("melody").note(480, 100, 72).note(960, 100, 74);
    midi.track("piano").note(468, 240, 48, 100).note(470, 240, 50, 1).note(472, 240, 52, 127);
    load(midi);
    lane->start();
    untilArrived(1);
    const double t = clock->now();
    pressStar(1);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{72, 48, 50, 52}));  // 12 ticks early: at once
    const auto ons = plugin->of("noteOn");
    EXPECT_EQ(ons[1].at, t);
    EXPECT_EQ(ons[1].b, 75);
    EXPECT_EQ(ons[2].b, 1);  // 0.75 rounds to 1: a note-on never has velocity 0
    EXPECT_EQ(ons[3].b, 95);
    EXPECT_EQ(ons[0].b, 100);  // the melody at its own velocity
    // Its note-off waits on the play clock: 240 ticks at 120 quarter notes a minute.
    advance(300, 1);
    EXPECT_NEAR(*noteOffAfter(48, t), 250, 1.01);
}

TEST_F(AccompanimentTest, AccompanimentIsCompressedForAPlayerAheadOfTheSong) {
    struct Case {
        double pressGap;    // ms between the presses of steps 1 and 2
        std::int64_t next;  // ticks from step 2 to step 3
        double delay;       // ms until step 2's note 240 ticks in
    } cases[] = {
        {300, 280, 125},  // r = 300 / 600
        {300, 400, 250},  // step 3 more than 5/8 of a quarter away: r = 1
        {900, 280, 250},  // slower than the song: never stretched
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        midi.track("melody").note(0, 100, 72).note(576, 100, 74).note(576 + c.next, 100, 76);
        midi.track("piano").note(576 + 240, 20, 48);
        load(midi);
        plugin->calls.clear();
        lane->start();
        step(1);
        pressStar(1);
        advance(c.pressGap, 1);
        const double t = clock->now();
        pressStar(2);
        advance(300, 1);
        const auto after = noteOnAfter(48, t);
        ASSERT_TRUE(after) << c.pressGap << " " << c.next;
        EXPECT_NEAR(*after, c.delay, 1.01) << c.pressGap << " " << c.next;
    }
}

TEST_F(AccompanimentTest, ANewStepsAccompanimentCancelsWhatIsLeftOfTheLastOne) {
    for (const bool third : {false, true}) {
        MidiWriter midi;
        midi.track("melody").note(0, 50, 72).note(120, 50, 74).note(240, 50, 76).note(5000, 50, 77);
        midi.track("piano").note(0, 2000, 48).note(100, 50, 50).note(240, 50, 52);
        load(midi);
        plugin->calls.clear();
        lane->start();
        step(1);
        const double t = clock->now();
        pressStar(1);
        advance(20, 1);
        pressStar(2);  // no accompaniment of its own: cancels nothing
        advance(20, 1);
        if (third) pressStar(3);
        advance(2200, 4);
        EXPECT_EQ(noteOnAfter(50, t).has_value(), !third);
        if (!third) {
            EXPECT_NEAR(*noteOnAfter(50, t), lane->tickToMs(100), 4.01);
        }
        EXPECT_EQ(noteOnAfter(52, t).has_value(), third);
        // A note-off already queued still comes on time.
        ASSERT_TRUE(noteOffAfter(48, t));
        EXPECT_NEAR(*noteOffAfter(48, t), lane->tickToMs(2000), 4.01);
    }
}

TEST_F(AccompanimentTest, APauseSilencesTheIntroAndTheResumeContinuesIt) {
    MidiWriter midi;
    midi.track("melody").note(960, 100, 72).note(1440, 100, 74);
    midi.track("piano").note(0, 100, 48).note(240, 1000, 50).note(480, 100, 52);
    load(midi);
    lane->start();
    advance(300, 1);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{48, 50}));
    plugin->calls.clear();
    lane->stop();
    EXPECT_TRUE(noteOffAfter(50, 0));  // what sounds stops
    advance(1000, 10);
    EXPECT_TRUE(plugin->of("noteOn").empty());
    const double t = clock->now();
    lane->start();
    advance(300, 1);
    ASSERT_TRUE(noteOnAfter(52, t));
    EXPECT_NEAR(*noteOnAfter(52, t), 200, 1.01);    // what was left of its 500 ms
    EXPECT_EQ(noteOnKeys(), std::vector<int>{52});  // the intro is not replayed
}

TEST_F(AccompanimentTest, TheFirstStepsAccompanimentCancelsTheRestOfTheIntro) {
    MidiWriter midi;
    midi.track("melody").note(960, 100, 72).note(1440, 100, 74);
    midi.track("piano").note(0, 100, 48).note(900, 100, 50).note(960, 100, 52);
    load(midi);
    lane->start();
    advance(520, 1);  // the first step is half the render range up
    pressStar(1);
    advance(1000, 5);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{48, 72, 52}));
}

TEST_F(AccompanimentTest, UnloadingCancelsPausedNoteOnsSoANewPlayNeverSoundsThem) {
    MidiWriter first;
    first.track("melody").note(0, 100, 72).note(960, 100, 74);
    first.track("piano").note(200, 100, 48);
    load(first);
    lane->start();
    step(1);
    pressStar(1);
    lane->stop();  // the note at 200 ticks waits, paused
    lane->unloadSong();

    MidiWriter second;
    second.track("melody").note(0, 100, 60).note(960, 100, 62);
    second.track("piano");
    load(second);
    plugin->calls.clear();
    lane->start();
    advance(1000, 5);
    EXPECT_FALSE(noteOnAfter(48, 0));
}

}  // namespace
