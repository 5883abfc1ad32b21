#include "RhythmFixture.h"
#include "engine/testing/Harness.h"
#include "play/TouchReceiver.h"

using playtest::melodyAt;
using playtest::MidiWriter;

namespace {

class JudgingTest : public playtest::RhythmTest {};

TEST_F(JudgingTest, AStepIsRatedByItsDistanceFromTheLineOrItsWait) {
    // U = 100 px; the lane falls 2/3 px a tick, 0.96 ticks a millisecond.
    struct Case {
        double above;  // px above the line when pressed; negative: waited that far
        int accuracy;
        const char* word;
    } cases[] = {
        {5, 97, "Perfect"},      {25, 87, "Great"},        {48, 76, "Good"},
        {98, 51, "Not Bad"},     {157, 21, "Bad"},         {195, 2, "Play Slower"},
        {200, 0, "Play Slower"}, {-5, 97, "Perfect"},  // 1/64 of a quarter note on the line
        {-98, 51, "Not Bad"},    {-195, 2, "Play Faster"},
    };
    for (const auto& c : cases) {
        scores.clear();
        load(melodyAt({480, 1920}));
        lane->start();
        const double fall = 320 - std::max(c.above, 0.0);
        step(lane->tickToMs(fall / lane->speed));
        if (c.above < 0) {
            untilArrived(1, 0.5);
            step(lane->tickToMs(-c.above / lane->speed));
        }
        pressStar(1);
        ASSERT_EQ(scores.size(), 1u) << c.above;
        EXPECT_EQ(scores[0].accuracy, c.accuracy) << c.above;
        EXPECT_EQ(scores[0].message, c.word) << c.above;
        EXPECT_EQ(lane->totalAccuracy, c.accuracy);
    }
}

TEST_F(JudgingTest, PressesAwayFromEveryStarAreMisses) {
    load(melodyAt({0, 1920}));
    lane->start();
    step(16);
    const float x = star(1)->x;  // the one star: xLeft = xRight = x
    struct Case {
        float dx, dy;
        bool hits;
        std::optional<std::string> message;
    } cases[] = {
        {75.5f, 0, false, std::nullopt},  {190, 0, false, std::nullopt},
        {210, 0, false, "Too Far Right"}, {-190, 0, false, std::nullopt},
        {-200, 0, false, "Too Far Left"}, {0, -76, false, std::nullopt},
        {75, 75, true, std::nullopt},  // on the corner of the hit box
    };
    for (const auto& c : cases) {
        misses.clear();
        scores.clear();
        const int before = lane->currentStepIndex;
        press(x + c.dx, c.dy);
        if (c.hits) {
            EXPECT_EQ(lane->currentStepIndex, before + 1) << c.dx;
            EXPECT_TRUE(misses.empty());
            continue;
        }
        ASSERT_EQ(misses.size(), 1u) << c.dx;
        EXPECT_EQ(misses[0], c.message) << c.dx;
    }
}

TEST_F(JudgingTest, APressOnAStarFarAboveTheLineIsPlaySlowerAndNothingElse) {
    load(melodyAt({960, 1000}));  // 640 px up: beyond half the render range
    lane->start();
    step(1);
    pressStar(1);
    EXPECT_EQ(misses, (std::vector<std::optional<std::string>>{"Play Slower"}));
    EXPECT_TRUE(plugin->of("noteOn").empty());
    EXPECT_EQ(lane->currentStepIndex, 1);
}

TEST_F(JudgingTest, APressOnTheNextStepPlaysTheCurrentStepsHighestUnplayedStar) {
    MidiWriter midi;
    midi.track("melody").note(0, 100, 72).note(0, 100, 70).note(24, 100, 71);
    midi.track("piano").note(0, 200, 48);
    load(midi, 1);
    lane->start();
    step(1);
    // The next step's star lies over the current ones and was made last.
    auto next = star(2);
    ASSERT_TRUE(next);
    press(next->x, next->y);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{72, 48}));  // its star, then its accompaniment
    EXPECT_EQ(lane->currentStepIndex, 1);
    press(next->x, next->y);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{72, 48, 70}));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].size, 2);
    EXPECT_EQ(lane->currentStepIndex, 2);
}

TEST_F(JudgingTest, AChordIsCompletedByItsLastStarAndSoundsEachNoteOnce) {
    MidiWriter midi;
    midi.track("melody").note(0, 100, 76).note(0, 100, 72).note(0, 100, 67).note(480, 100, 60);
    midi.track("piano").note(0, 480, 48).note(240, 100, 50);
    load(midi, 1);  // two stars; 67 sounds with the completion
    lane->start();
    step(1);
    pressStar(1, 1);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{76, 48}));
    pressStar(1, 1);  // pressed twice: sounds twice, the other star still waits
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{76, 48, 76}));
    EXPECT_TRUE(scores.empty());
    pressStar(1, 2);
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{76, 48, 76, 72, 67}));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].size, 2);
    EXPECT_EQ(scores[0].accuracy, 100);
    EXPECT_EQ(scores[0].message, "Perfect");
}

TEST_F(JudgingTest, ALongStarIsHeldUntilItsReleaseAndKeepsItsStepInPlace) {
    MidiWriter midi = melodyAt({120, 420}, 1200, "melody_41");
    load(midi);
    auto head = star(1);
    ASSERT_TRUE(head->isLong());
    EXPECT_NEAR(head->tailY(), -1200 * lane->speed, 1e-3);
    lane->start();
    step(1);
    pressStar(1, 1, "7");  // above the line
    EXPECT_TRUE(head->specialMain->isVisible);
    EXPECT_FALSE(head->specialEnd->isVisible);
    ASSERT_EQ(scores.size(), 1u);  // the press completes the step at once
    EXPECT_EQ(lane->currentStepIndex, 2);
    const double y = *st(1).y;
    const double tail = head->tailY();
    advance(100);
    EXPECT_EQ(*st(1).y, y);
    EXPECT_GT(head->tailY(), tail);
    EXPECT_NEAR(head->barLength(), -head->tailY(), 1e-3);
    pressStar(2);  // presses on the next step do nothing while the star is held
    EXPECT_EQ(lane->currentStepIndex, 2);
    plugin->calls.clear();
    release(0, 0, "8");  // another finger
    EXPECT_TRUE(plugin->calls.empty());
    release(0, 0, "7");
    ASSERT_GE(plugin->calls.size(), 2u);
    EXPECT_EQ(plugin->calls[0].op, "cc");
    EXPECT_EQ(plugin->calls[1], (playtest::PluginCall{"noteOff", 0, 60, -1, clock->now()}));
    EXPECT_EQ(scores.size(), 1u);  // the release judges nothing more
    advance(600);
    EXPECT_FALSE(st(1).notes[0].object);  // faded out and removed
    pressStar(2);
    EXPECT_EQ(completes, 1);
}

TEST_F(JudgingTest, StoppingEndsEveryHoldSoAForgottenReleaseBlocksNothing) {
    load(melodyAt({0, 480}, 1200, "melody_41"));
    lane->start();
    step(1);
    pressStar(1);
    lane->stop();  // the surface is cleared on a pause: this release never comes
    EXPECT_FALSE(lane->touchSlots[1][1]->holding);
    EXPECT_EQ(plugin->of("noteOff").size(), 2u);  // the step's notes and the held star
    lane->start();
    step(16);
    pressStar(2);
    EXPECT_EQ(completes, 1);
}

TEST_F(JudgingTest, PlayingByStepPressesAndReleasesAWholeStepAtOnce) {
    Application::get().gamePlayByStep = true;
    MidiWriter midi;
    midi.track("melody_41")
        .note(0, 100, 76)
        .note(0, 100, 72)
        .note(0, 100, 67)
        .note(480, 1200, 74)
        .note(480, 1200, 70)
        .note(960, 100, 60);
    midi.track("piano");
    load(midi);
    lane->start();
    step(1);
    pressStar(1, 3);  // one press plays the whole chord
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{76, 72, 67}));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].size, 3);

    untilArrived(2);
    pressStar(2, 1, "5");  // two long stars, both held by that finger
    EXPECT_TRUE(lane->touchSlots[2][1]->holding);
    EXPECT_TRUE(lane->touchSlots[2][2]->holding);
    plugin->calls.clear();
    release(0, 0, "5");
    const auto offs = plugin->of("noteOff");
    ASSERT_EQ(offs.size(), 2u);
    EXPECT_EQ(offs[0].a, 74);
    EXPECT_EQ(offs[1].a, 70);
}

TEST_F(JudgingTest, PressesCountOnlyWhilePlayingOrFrozen) {
    load(melodyAt({0, 480, 960}));
    press(star(1)->x, 0);  // not started
    release(0, 0);
    EXPECT_EQ(lane->numTouchsToScreen, 0);
    EXPECT_TRUE(scores.empty());
    lane->start();
    step(1);
    pressStar(1);
    lane->fingerPress(finger(engine::TouchPhase::Cancelled, 0, 0, "0"));  // counts as a release
    untilArrived(2);
    advance(600);  // frozen: step 3 still moves
    EXPECT_TRUE(lane->waitForTap);
    release(0, 0);
    pressStar(2);
    EXPECT_TRUE(lane->isPlaying());
    untilArrived(3);
    pressStar(3);
    EXPECT_EQ(completes, 1);
    press(0, 0);  // after the end
    release(0, 0);
    EXPECT_EQ(lane->numTouchsToScreen, 2);
    EXPECT_DOUBLE_EQ(lane->getNoteHitAverage(), 3.0 / 2);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1].accuracy, 0);
    EXPECT_DOUBLE_EQ(lane->getOnTimeAverage(), (scores[0].accuracy + scores[2].accuracy) / 300.0);
}

TEST_F(JudgingTest, TheMaximumScoreCountsInRangeNotesUpToTheDifficultyAndIsStored) {
    struct Case {
        int steps, chord, difficulty;
        std::int64_t max;
    } cases[] = {{20, 1, 0, 200}, {15, 1, 0, 0}, {20, 3, 1, 1000}, {20, 3, 3, 1800}};
    for (const auto& c : cases) {
        MidiWriter midi;
        auto& m = midi.track("melody");
        for (int i = 0; i < c.steps; ++i)
            for (int k = 0; k < c.chord; ++k)
                m.note(i * 480, 100, 60 + k);
        m.note(0, 100, 120);  // out of range: never counted
        midi.track("piano");
        const auto song = saveSong(midi);
        EXPECT_EQ(lane->getMaxScore(song, c.difficulty), c.max);
        EXPECT_EQ(Application::get().getMaxSongScore("song", c.difficulty), c.max);
    }
    SongEntry gone;
    gone.songId = "song";  // the file is gone: the stored maximum answers
    std::filesystem::remove(root_ / "docs" / "songs" / "song");
    EXPECT_EQ(lane->getMaxScore(gone, 0), 0);
    EXPECT_EQ(lane->getMaxScore(gone, 2), std::nullopt);
}

TEST_F(JudgingTest, AveragesOfAPlay) {
    EXPECT_DOUBLE_EQ(lane->getNoteHitAverage(), 1);  // no release counted
    load(melodyAt({0, 480, 960}));
    lane->start();
    for (int i = 1; i <= 3; ++i) {
        untilArrived(i);
        release(0, 0);
        release(0, 0);
        pressStar(i);
    }
    EXPECT_EQ(completes, 1);
    EXPECT_DOUBLE_EQ(lane->getOnTimeAverage(), 1);
    EXPECT_DOUBLE_EQ(lane->getNoteHitAverage(), 3.0 / 6);
}

// The touch surface through the engine's own touch dispatch.
TEST(TouchReceiverTest, ReportsPressesAndReleasesAndKeepsAMarkerPerFinger) {
    engine::testing::Harness h;
    auto surface = TouchReceiver::create();
    h.stage().scenes()->insert(surface);
    surface->initTouch();
    EXPECT_TRUE(h.input().isMultitouch());
    EXPECT_FLOAT_EQ(surface->rect->alpha, 0.01f);
    std::vector<FingerPressEvent> events;
    surface->events.fingerPress.connect([&](const FingerPressEvent& e) { events.push_back(e); });

    h.press(100, 200, 1);
    h.press(300, 200, 2);
    h.move(120, 220, 1);
    EXPECT_FLOAT_EQ(surface->pointers.at("1")->x, 120);
    h.release(120, 220, 1);
    h.touch(engine::TouchPhase::Cancelled, 300, 200, 2);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].numTouch, 1);
    EXPECT_EQ(events[1].numTouch, 2);
    EXPECT_EQ(events[2].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(events[2].id, "1");
    EXPECT_EQ(events[2].numTouch, 1);
    EXPECT_EQ(events[3].phase, engine::TouchPhase::Cancelled);
    EXPECT_EQ(events[3].numTouch, 0);
    EXPECT_FLOAT_EQ(events[2].x, 120);
    EXPECT_TRUE(surface->pointers.empty());
    EXPECT_FALSE(surface->idFocused);

    // A finger down across a clear has nothing to release afterwards.
    h.press(100, 100, 3);
    surface->clear();
    h.press(200, 100, 4);
    h.release(100, 100, 3);
    EXPECT_EQ(surface->getNumberTouch(), 1);
    EXPECT_TRUE(surface->idFocused);
    h.release(200, 100, 4);
    EXPECT_EQ(surface->getNumberTouch(), 0);
    EXPECT_EQ(events.size(), 7u);  // 3 began, 4 began and ended
    surface->isVisible = false;    // hidden for a pause: no touch reaches it
    EXPECT_FALSE(h.touch(engine::TouchPhase::Began, 10, 10, 5));
}

}  // namespace
