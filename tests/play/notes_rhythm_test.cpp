/*
 * Loads small generated songs into the lane and checks which notes become stars, where they stand,
 * how steps fall and wait, and how a play ends, pauses or is unloaded. A test builds a song, hands
 * it to load, starts the lane and moves a manual clock, with step for a single frame and advance
 * for a longer stretch. The lane answers through its own fields and through the fixture's records
 * of scores, progress, completions and sounded notes, so an expectation depends on the frames run
 * before it.
 */
#include "RhythmFixture.h"

using playtest::melodyAt;
using playtest::MidiWriter;

namespace {

class NotesRhythmTest : public playtest::RhythmTest {};

// Being out of range does not free a place: 110 still counts among the highest, so 60 does not
// move up to become a star.
TEST_F(NotesRhythmTest, StarsAreTheInRangeNotesAmongTheHighestOfAStep) {
    MidiWriter midi;
    midi.track("melody")
        .note(0, 100, 110)
        .note(0, 100, 80)
        .note(0, 100, 60)
        .note(0, 100, 30)
        .note(480, 100, 90)
        .note(960, 100, 108)
        .note(960, 100, 36);
    midi.track("piano");
    load(midi, 1);
    lane->start();
    step(1);

    // Step 1: 110 takes the first place, 80 is the one star, 60 is third.
    EXPECT_EQ(st(1).numberNotesRendered, 1);
    EXPECT_EQ(star(1)->id, 80);
    EXPECT_EQ(star(1)->normal->name, "not_xanh_cay.png");
    EXPECT_EQ(star(1)->bound->name, "_bo_vien_xanh_cay.png");
    // avgPitch counts 36 and 108 but neither 110 nor 30: (80+60+90+108+36)/5.
    EXPECT_EQ(lane->avgPitch, 74);
    // Centred on the mean of all four notes of the step.
    EXPECT_FLOAT_EQ(star(1)->x, static_cast<float>(lane->pitchToX(70)));
    // The average pitch maps to the middle of the 960 wide screen. The five pitches sum to 374,
    // and 74.8 is cut to 74.
    EXPECT_DOUBLE_EQ(lane->pitchToX(74), 960 / 2.0);

    // Completing the step sounds its other notes.
    pressStar(1);
    // The pressed star sounds first, then the rest of the step from high to low, the out-of-range
    // 110 and 30 included.
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{80, 110, 60, 30}));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].size, 1);

    // Step 3 (36 and 108) has no star: it completes on arrival, unjudged.
    pressStar(2);
    untilArrived(3);
    step(1);
    EXPECT_EQ(st(3).numberNotesRendered, 0);
    // Two presses gave two scores. The starless third step adds none, yet as the last step it
    // still ends the song.
    EXPECT_EQ(scores.size(), 2u);
    EXPECT_EQ(completes, 1);
}

// Neighbouring centres lie 150 apart, and the row shifts as a whole when it would cross an edge:
// {40, 38} belongs further left, so its first star stops at 0 and the second at 150.
TEST_F(NotesRhythmTest, StarsOfAStepLieSideBySideInsideTheScreenHighestLeft) {
    struct Case {
        std::vector<int> pitches;
        int colours;
        std::vector<float> x;  // by rank
    } cases[] = {
        // Centre at pitchToX(70) = 480 with avgPitch 70.
        {{74, 70, 66}, 3, {330, 480, 630}},
        // Far left: the leftmost centre comes to x = 0.
        {{40, 38}, 2, {0, 150}},
        // Far right: the rightmost centre comes to x = W.
        {{107, 106, 105, 104}, 4, {510, 660, 810, 960}},
    };
    for (const auto& c : cases) {
        MidiWriter midi;
        auto& m = midi.track("melody");
        for (int p : c.pitches)
            m.note(0, 10, p);
        midi.track("piano");
        load(midi, 3);
        // A song of one step averages to its own pitches and would sit in the middle, so the
        // average is moved after loading to push the row to an edge.
        if (c.pitches.front() < 50) lane->avgPitch = 90;  // as a song lying higher would have
        if (c.pitches.front() > 100) lane->avgPitch = 40;
        // Loading has already built step 1 with the old average. The flag is cleared and the stars
        // are removed so that the step can be built again.
        st(1).rendered = false;
        for (auto& n : st(1).notes)
            lane->removeNote(n);
        lane->createNotesForStep(st(1));
        ASSERT_EQ(st(1).numberNotesRendered, int(c.x.size()));
        for (std::size_t k = 0; k < c.x.size(); ++k) {
            EXPECT_NEAR(star(1, k + 1)->x, c.x[k], 1e-3) << "rank " << k + 1;
            EXPECT_EQ(star(1, k + 1)->id, c.pitches[k]);
        }
        const char* bodies[] = {"not_xanh_cay.png", "not_do.png", "not_tim.png", "not_vang.png"};
        // The body picture follows the number of stars in the step, so three stars take the third
        // name, not_tim.png.
        EXPECT_EQ(star(1)->normal->name, bodies[c.colours - 1]);
        EXPECT_FLOAT_EQ(*st(1).xLeft, c.x.front());
        EXPECT_FLOAT_EQ(*st(1).xRight, c.x.back());
    }
}

TEST_F(NotesRhythmTest, StepsFallHalfTheHeightPerQuarterAndRenderTwoQuartersAhead) {
    load(melodyAt({480, 960, 1440, 1500, 3000}));
    EXPECT_DOUBLE_EQ(lane->speed, 640.0 / 960);
    EXPECT_DOUBLE_EQ(lane->renderRangeInTime, 960);
    EXPECT_DOUBLE_EQ(*st(1).y, -320);  // starts its tick above the line
    EXPECT_FALSE(st(2).rendered);

    lane->start();
    step(100);  // 96 ticks at 120 quarter notes a minute
    EXPECT_DOUBLE_EQ(lane->playTime, 96);
    EXPECT_NEAR(*st(1).y, -320 + 64, 1e-9);
    // Reach is counted from step 1 and not from the clock: 96 + 960 = 1056 would leave out step 3
    // at tick 1440.
    EXPECT_TRUE(st(3).rendered);   // 960 ticks after step 1
    EXPECT_FALSE(st(4).rendered);  // 1020 ticks after
    EXPECT_NEAR(*st(2).y - *st(1).y, -320, 1e-9);
    EXPECT_NEAR(*st(3).y - *st(2).y, -320, 1e-9);
    EXPECT_EQ(star(2)->y, static_cast<float>(*st(2).y));
}

TEST_F(NotesRhythmTest, AWaitingStepSlowsTheStepsBehindAndFreezesTheLaneAfter500ms) {
    load(melodyAt({0, 480}));
    lane->start();
    step(16);
    EXPECT_TRUE(lane->wait2tap);
    EXPECT_TRUE(st(1).reachCheckPoint);
    const double y0 = *st(2).y;
    step(16);
    // Step 2, 480 ticks up, creeps at about half the lane speed.
    const double fell = *st(2).y - y0;
    const double full = lane->msToTick(16) * lane->speed;
    // The factor falls with the distance to the line: 1 at 640 above it, 0.505 at 320 and 0.01 on
    // the line itself.
    EXPECT_NEAR(fell / full, 0.01 + 0.99 * std::fabs(y0) / 640, 1e-12);
    EXPECT_LT(st(2).speed, lane->speed);

    // The wait began with the first 16 ms frame, so about 496 ms have passed after this, and the
    // next 40 go over the limit.
    advance(480);
    EXPECT_TRUE(lane->isPlaying());
    advance(40);
    EXPECT_FALSE(lane->isPlaying());
    EXPECT_TRUE(lane->waitForTap);
    const auto frames = progress.size();
    advance(200);
    EXPECT_EQ(progress.size(), frames);  // frozen: no clock, no progress

    // The completing press restarts the lane.
    pressStar(1);
    EXPECT_TRUE(lane->isPlaying());
    EXPECT_FALSE(lane->waitForTap);
    ASSERT_EQ(scores.size(), 1u);
    // A press after the freeze still counts as a scored step, with accuracy 0.
    EXPECT_EQ(scores[0].accuracy, 0);
    EXPECT_EQ(scores[0].message, "Play Faster");
    step(16);
    EXPECT_FALSE(lane->wait2tap);
    EXPECT_EQ(st(2).speed, lane->speed);
}

TEST_F(NotesRhythmTest, WithEveryStepInReachOnTheLineTheLaneWaitsWithoutFreezing) {
    // Step 2 at tick 2000 lies beyond the 960 ticks of reach, so step 1 is alone on the lane and
    // nothing behind it needs slowing.
    load(melodyAt({0, 2000}));
    lane->start();
    advance(2000);
    EXPECT_TRUE(lane->isPlaying());
    EXPECT_TRUE(lane->allStepStopped);
    EXPECT_GT(progress.back(), progress.front());
    pressStar(1);
    EXPECT_FALSE(lane->allStepStopped);
    // With step 1 done, step 2 comes into reach at once, before another frame runs.
    EXPECT_TRUE(st(2).rendered);
    const double y = *st(2).y;
    step(16);
    EXPECT_GT(*st(2).y, y);
}

TEST_F(NotesRhythmTest, TempoChangesTakeEffectOneAFrame) {
    MidiWriter midi = melodyAt({4000});
    // All three changes lie within the 96 ticks of the first frame, so taking every due change at
    // once would skip the stretch at 250000.
    midi.track().tempo(0, 500000).tempo(10, 250000).tempo(20, 1000000);
    load(midi);
    lane->start();
    const double ticks[] = {96, 192, 48, 48};  // 100 ms at 500000, 250000, 1000000 ...
    const int index[] = {2, 3, 3, 3};
    double total = 0;
    for (int f = 0; f < 4; ++f) {
        step(100);
        total += ticks[f];
        EXPECT_NEAR(lane->playTime, total, 1e-9) << "frame " << f + 1;
        // The index moves on after the clock has: it is 2 at the end of frame 1, which still ran
        // at 500000, and frame 2 is the one that runs at 250000.
        EXPECT_EQ(lane->currentTempoIndex, index[f]);
    }
    EXPECT_NEAR(lane->tickToMs(480), 1000, 1e-9);
}

TEST_F(NotesRhythmTest, APreviewPlaysItselfToTheEndAndCompletesOnce) {
    MidiWriter midi = melodyAt({0, 480, 960});
    // The chord starts with step 2 and would sound until tick 2480, while the last step is at 960.
    midi.track("chords").note(480, 2000, 48);
    load(midi);
    lane->autoPlay = true;
    lane->start();
    advance(3000);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(scores.empty());
    EXPECT_FALSE(lane->isPlaying());
    EXPECT_EQ(noteOnKeys(), (std::vector<int>{60, 61, 48, 62}));
    // The accompaniment is cut off at the end, long before its own end.
    const auto offs = plugin->of("noteOff");
    const auto off48 = std::find_if(offs.begin(), offs.end(), [](auto& c) { return c.a == 48; });
    ASSERT_NE(off48, offs.end());
    EXPECT_LT(off48->at - 1000, lane->tickToMs(960 + 1000));
    EXPECT_LE(progress.back(), 1.0);

    const auto frames = progress.size();
    lane->start();  // after the end: nothing
    advance(100);
    EXPECT_EQ(progress.size(), frames);
    EXPECT_EQ(completes, 1);
}

TEST_F(NotesRhythmTest, ASongWithoutMelodyStepsIsRefusedWithTheAlert) {
    MidiWriter midi;
    // Track names are matched by case: with a capital M this is no melody, though the same note
    // under "melody" would make a step.
    midi.track("Melody").note(0, 10, 60);
    midi.track("piano").note(0, 10, 48);
    load(midi);
    EXPECT_FALSE(lane->data);
    const auto& alert = engine::NativeServices::get().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Error");
    EXPECT_EQ(alert->message, "Can not load song from file song");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    lane->start();
    step(16);
    EXPECT_TRUE(progress.empty());

    // A missing file alike; a song loaded before stays as it was.
    load(melodyAt({0}));
    ASSERT_TRUE(lane->data);
    SongEntry missing;
    missing.songId = "gone";
    lane->loadSong(missing);
    EXPECT_EQ(engine::NativeServices::get().lastAlert()->message,
              "Can not load song from file gone");
    EXPECT_TRUE(lane->data);
}

TEST_F(NotesRhythmTest, PauseHidesStopsTheClockAndAFrozenLaneFreezesAgainOnResume) {
    load(melodyAt({480, 960}));
    lane->start();
    step(100);
    lane->stop();
    lane->setVisibleRenderedNotes(false);
    EXPECT_FALSE(star(1)->isVisible);
    EXPECT_FALSE(star(2)->isVisible);
    const double t = lane->playTime;
    advance(1000);
    lane->setVisibleRenderedNotes(true);
    lane->start();
    EXPECT_TRUE(star(1)->isVisible);
    step(10);
    EXPECT_NEAR(lane->playTime, t + 9.6, 1e-9);  // the pause did not count

    untilArrived(1);
    advance(520);
    EXPECT_TRUE(lane->waitForTap);
    lane->stop();
    advance(300);
    lane->start();
    // One frame is enough to freeze again, so the time already waited survives the pause instead
    // of starting over.
    step(16);
    EXPECT_FALSE(lane->isPlaying());
    EXPECT_TRUE(lane->waitForTap);
}

TEST_F(NotesRhythmTest, UnloadingRemovesTheStarsAndANewPlayStartsClean) {
    load(melodyAt({0, 480}));
    lane->start();
    step(16);
    // Held here so that the star can still be asked after the lane has let go of it.
    auto sprite = star(1);
    ASSERT_TRUE(sprite);
    lane->unloadSong();
    EXPECT_TRUE(sprite->isDestroyed());
    EXPECT_EQ(lane->notesGroup->numChildren(), 0u);
    EXPECT_FALSE(lane->isPlaying());
    step(16);
    // The single entry comes from the frame before unloading; the frame just run reports nothing.
    EXPECT_EQ(progress.size(), 1u);

    load(melodyAt({0, 480}));
    EXPECT_EQ(lane->currentStepIndex, 1);
    EXPECT_EQ(lane->playTime, 0);
    // The song has two one-note steps, but right after loading only step 1 has its star.
    EXPECT_EQ(lane->totalNotes, 1);
}

}  // namespace
