// Rules of the lane that a player notices, each checked to the exact value
// it gives: waiting and slowing, placement, rating while frozen, the pedal,
// the end of a play, and a lane whose song or owner goes mid-event.
#include <cmath>

#include "RhythmFixture.h"
#include "engine/core/Log.h"

using playtest::melodyAt;
using playtest::MidiWriter;

namespace {

class LaneRulesTest : public playtest::RhythmTest {
  protected:
    // When the key's first note-on and its next note-off came, in ms.
    std::optional<double> heldFor(int key) const {
        std::optional<double> on;
        for (const auto& c : plugin->calls) {
            if (c.op == "noteOn" && c.a == key && !on) on = c.at;
            if (c.op == "noteOff" && c.a == key && on) return c.at - *on;
        }
        return std::nullopt;
    }
};

// While the current step waits on the line, a step behind it falls at
// speed x (0.01 + 0.99 x min(d, renderRange) / renderRange) for its distance
// d: at 1 % near the line, at full speed from the render range on.
TEST_F(LaneRulesTest, BehindAWaitingStepAStepFallsByItsDistanceFromTheLine) {
    struct Case {
        std::int64_t tick;  // of step 2; step 1 waits at tick 0
        double factor;
    } cases[] = {
        {960, 1.0},                            // 640 px: the render range itself
        {480, 0.01 + 0.99 * 320 / 640},        // halfway
        {24, 0.01 + 0.99 * 16.0 / 640},        // 16 px above the line
        {13, 0.01 + 0.99 * (26.0 / 3) / 640},  // the nearest a step can follow
    };
    for (const auto& c : cases) {
        load(melodyAt({0, c.tick}));
        lane->start();
        step(16);  // step 1 arrives and waits; step 2 is placed and slowed at once
        ASSERT_TRUE(lane->wait2tap) << c.tick;
        const double y0 = -static_cast<double>(c.tick) * lane->speed;
        EXPECT_NEAR(st(2).speed / lane->speed, c.factor, 1e-12) << c.tick;
        EXPECT_NEAR(*st(2).y - y0, lane->msToTick(16) * lane->speed * c.factor, 1e-9) << c.tick;
        lane->unloadSong();
    }
    // With nothing waiting every step falls at the lane's speed.
    load(melodyAt({480, 600}));
    lane->start();
    step(16);
    EXPECT_FALSE(lane->wait2tap);
    EXPECT_EQ(st(2).speed, lane->speed);
}

// A step completed early places the next one as far behind it as the song
// says, counted from where the early step is: y - (tick distance x speed).
TEST_F(LaneRulesTest, AfterAnEarlyPressTheNextStepKeepsItsDistanceBehind) {
    load(melodyAt({480, 1920, 2400}));
    lane->start();
    step(lane->tickToMs(330));  // step 1: 220 px down, 100 px above the line
    ASSERT_FALSE(st(2).rendered);
    const double y1 = *st(1).y;
    ASSERT_NEAR(y1, -100, 1e-9);
    pressStar(1);
    ASSERT_TRUE(st(2).rendered);
    EXPECT_NEAR(*st(2).y, y1 - 1440 * lane->speed, 1e-9);
    EXPECT_EQ(star(2)->y, static_cast<float>(*st(2).y));
}

// The star played early falls on with its step onto the line while it fades
// out, and stops there; two steps behind the current one, a step stands.
TEST_F(LaneRulesTest, AStarPlayedEarlyFallsOnToTheLineWhileItFades) {
    load(melodyAt({480, 720, 3000}));
    lane->start();
    step(lane->tickToMs(330));  // step 1 at 100 px above the line, step 2 at 260
    ASSERT_NEAR(*st(1).y, -100, 1e-9);
    ASSERT_NEAR(*st(2).y, -260, 1e-9);
    auto first = star(1), second = star(2);
    pressStar(1);
    ASSERT_EQ(lane->currentStepIndex, 2);
    step(100);                               // 96 ticks: 64 px
    EXPECT_NEAR(*st(1).y, -100 + 64, 1e-9);  // the step before the current one falls on
    EXPECT_EQ(first->y, static_cast<float>(*st(1).y));

    pressStar(2);
    ASSERT_EQ(lane->currentStepIndex, 3);
    step(100);
    EXPECT_NEAR(*st(1).y, -36, 1e-9);  // two behind: it stands where it is
    EXPECT_NEAR(*st(2).y, -260 + 128, 1e-9);
    step(300);
    EXPECT_EQ(*st(2).y, 0);  // on the line, never below it
    EXPECT_EQ(second->y, 0);
    EXPECT_FALSE(second->isDestroyed());  // still fading out
}

// Completed while the lane is frozen, a step scores 0: at 60 quarter notes a
// minute the wait alone (about 160 px) would still give some 18.
TEST_F(LaneRulesTest, AStepCompletedWhileFrozenScoresNothing) {
    MidiWriter midi = melodyAt({0, 480});
    midi.track().tempo(0, 1000000);
    load(midi);
    lane->start();
    advance(600);
    ASSERT_TRUE(lane->waitForTap);
    const double waited = (lane->playTime - *st(1).reachCheckPoint) * lane->speed;
    ASSERT_GT(100 * (1 - waited / (2 * lane->U)), 10) << "the distance rule alone gives more";
    pressStar(1);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].accuracy, 0);
    EXPECT_EQ(scores[0].message, "Play Faster");
    EXPECT_EQ(lane->totalAccuracy, 0);
}

// "progressChange" is not capped: a last step that waits longer than its
// ring-out reports more than 1.
TEST_F(LaneRulesTest, ProgressPassesOneWhileTheLastStepWaits) {
    load(melodyAt({0}, 120));  // the song lasts 120 ticks
    lane->start();
    advance(1000, 10);
    EXPECT_EQ(completes, 0);
    EXPECT_DOUBLE_EQ(progress.back(), lane->playTime / 120);
    EXPECT_NEAR(progress.back(), 960.0 / 120, 1e-9);
    pressStar(1);
    EXPECT_EQ(completes, 1);
}

// The sustain pedal holds melody and accompaniment notes: each ends its
// duration plus the pedal's extension after it began.
TEST_F(LaneRulesTest, ThePedalLengthensMelodyAndAccompanimentNotes) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::int64_t, std::int64_t>> melodyPedal, pianoPedal;
        double melodyMs, pianoMs;  // at 120 quarter notes a minute
    } cases[] = {
        {"no pedal", std::nullopt, std::nullopt, 125, 125},
        // Down over the notes' ends: held to the release.
        {"pedal", std::pair{0ll, 600ll}, std::pair{0ll, 480ll}, 625, 500},
        // Let up before the notes end: nothing changes.
        {"released early", std::pair{0ll, 60ll}, std::pair{0ll, 60ll}, 125, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiWriter midi;
        midi.track("melody").note(0, 120, 72, 100, 0).note(1920, 120, 74, 100, 0);
        midi.track("piano").note(0, 120, 48, 100, 1);
        auto& pedals = midi.track();
        if (c.melodyPedal) pedals.pedal(c.melodyPedal->first, c.melodyPedal->second, 0);
        if (c.pianoPedal) pedals.pedal(c.pianoPedal->first, c.pianoPedal->second, 1);
        load(midi);
        plugin->calls.clear();
        lane->start();
        step(1);
        pressStar(1);
        advance(800, 1);
        ASSERT_TRUE(heldFor(72) && heldFor(48));
        EXPECT_EQ(*heldFor(72), c.melodyMs);
        EXPECT_NEAR(*heldFor(48), c.pianoMs, 1.01);  // on the play clock, frame by frame
        lane->unloadSong();
    }
}

// The end of the play cuts the last step's accompaniment off at once.
TEST_F(LaneRulesTest, TheLastStepsAccompanimentEndsWithThePlay) {
    MidiWriter midi;
    midi.track("melody").note(0, 100, 72).note(480, 100, 74);
    midi.track("piano").note(480, 1920, 50, 100, 1);
    load(midi);
    lane->start();
    step(1);
    pressStar(1);
    untilArrived(2);
    step(1);
    const double end = clock->now();
    pressStar(2);
    ASSERT_EQ(completes, 1);
    auto offs = plugin->of("noteOff");
    auto off50 = std::find_if(offs.begin(), offs.end(), [](auto& o) { return o.a == 50; });
    ASSERT_NE(off50, offs.end());
    EXPECT_EQ(off50->at, end);
}

// A long star's parts keep their look while it falls: no turning, no blink.
TEST_F(LaneRulesTest, LongStarsDoNotBlink) {
    std::vector<std::string> errors;
    auto previous = engine::setLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    load(melodyAt({1920}, 1200, "melody_41"));
    auto head = star(1);
    ASSERT_TRUE(head && head->isLong());
    auto looks = [&] {
        std::vector<float> out;
        for (std::size_t i = 0; i < head->numChildren(); ++i) {
            const auto& part = head->child(i);
            out.insert(out.end(), {part->alpha, part->xScale, part->yScale, part->rotation});
        }
        return out;
    };
    const auto before = looks();
    lane->start();
    advance(1800, 20);
    EXPECT_EQ(looks(), before);
    engine::setLogSink(previous);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A listener that loads another song inside an event leaves the frame or
// the press holding nothing of the old song: the new one starts at step 1.
TEST_F(LaneRulesTest, ASongLoadedInsideAnEventStartsAtItsFirstStep) {
    enum class When { Score, Complete, Progress };
    struct Case {
        const char* name;
        When when;
        bool preview;  // the old song plays itself (completion inside a frame)
    } cases[] = {
        {"onScore", When::Score, false},
        {"playComplete after a press", When::Complete, false},
        {"playComplete inside a frame", When::Complete, true},
        {"progressChange", When::Progress, false},
    };
    const SongEntry next = saveSong(melodyAt({480, 960, 1440}), "next");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.when == When::Score ? melodyAt({0, 240}) : melodyAt({0}));
        lane->autoPlay = c.preview;
        bool reloaded = false;
        auto reload = [&] {
            if (reloaded) return;
            reloaded = true;
            lane->unloadSong();
            lane->loadSong(next);
            lane->autoPlay = false;
            lane->start();
        };
        engine::Connection a = 0, b = 0, p = 0;
        if (c.when == When::Score)
            a = lane->events.onScore.connect([&](const ScoreEvent&) { reload(); });
        if (c.when == When::Complete) b = lane->events.playComplete.connect(reload);
        if (c.when == When::Progress)
            p = lane->events.progressChange.connect([&](auto&) { reload(); });
        lane->start();
        step(16);
        if (!c.preview && !reloaded) pressStar(1);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(lane->currentStepIndex, 1);
        EXPECT_EQ(lane->playTime, 0);
        EXPECT_FALSE(lane->lastNote);
        EXPECT_DOUBLE_EQ(*st(1).y, -480 * lane->speed);  // where loading put it
        EXPECT_FALSE(st(2).rendered);  // no frame of the old song walked the new one
        EXPECT_TRUE(lane->isPlaying());
        step(100);
        EXPECT_NEAR(*st(1).y, (-480 + 96) * lane->speed, 1e-9);
        lane->events.onScore.disconnect(a);
        lane->events.playComplete.disconnect(b);
        lane->events.progressChange.disconnect(p);
        lane->unloadSong();
    }
}

// A lane dropped without unloadSong leaves no note sounding: held long stars
// and queued accompaniment note-offs are sent.
TEST_F(LaneRulesTest, ALaneDroppedMidPlayLeavesNothingSounding) {
    MidiWriter midi = melodyAt({0, 480}, 1200, "melody_41");
    midi.track("chords").note(0, 1920, 48, 100, 1).note(0, 1920, 52, 100, 1);
    load(midi);
    lane->start();
    step(1);
    pressStar(1);  // a long star held, and its accompaniment sounding
    ASSERT_TRUE(lane->touchSlots[1][1]->holding);
    advance(100);
    // The held star, its accompaniment, and the star again as the completion
    // sounds it (with its own timed end).
    ASSERT_EQ(noteOnKeys(), (std::vector<int>{60, 48, 52, 60}));
    ASSERT_TRUE(plugin->of("noteOff").empty());

    lane.reset();
    std::vector<int> offs;
    for (const auto& o : plugin->of("noteOff"))
        offs.push_back(o.a);
    std::sort(offs.begin(), offs.end());
    EXPECT_EQ(offs, (std::vector<int>{48, 52, 60}));
    lane = NotesRhythm::create({std::nullopt, 640.0});  // for the fixture's tear-down
}

}  // namespace
