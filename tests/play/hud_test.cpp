// The HUD pieces of the play screen and its pause menu.
#include <optional>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "play/BeatEffect.h"
#include "play/CircleProgress.h"
#include "play/PausedUI.h"
#include "play/SongProgress.h"
#include "play/StarScore.h"

namespace {

using HudTest = ScreenTest;

// Only the flag true lights a HUD star: other values do not even compile.
template <typename T>
concept Lights = requires(StarScore s, T v) {
    s.isActive(v);
};
// A plain bool parameter would accept 1 or 0.5 by implicit conversion. Checking at compile time
// makes the build fail as soon as such a call becomes possible.
static_assert(Lights<bool> && !Lights<int> && !Lights<double>);

engine::Point centreOf(const engine::DisplayObject& o) {
    const auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST_F(HudTest, TheProgressRingFillsAndEmptiesFrameByFrame) {
    const double frame = 10;
    struct Case {
        const char* name;
        bool continuous;
        std::optional<double> start;  // level set at once first
        std::function<void(CircleProgress&, CircleProgress::Done)> animate;
        std::vector<std::pair<double, double>> levels;  // ms after the call, level shown
        double doneAt;                                  // ms, -1: at once
    };
    // A fixed step counts frames: 0.01 a frame from 0 to 1 takes 100 frames, 1000 ms here,
    // although 100 ms was asked for, and the earlier 0.7 is dropped because the ring is not
    // continuous. A timed change is linear: from 0.8 to 0.4 in 200 ms, 190 ms have covered 95
    // percent of the way, which leaves 0.42.
    const Case cases[] = {
        {"at once without a duration",
         false,
         std::nullopt,
         [](CircleProgress& c, CircleProgress::Done d) {
             c.fill(0.5, std::nullopt, std::nullopt, d);
         },
         {{0, 0.5}},
         -1},
        {"continuous: a lower value is reached at the next frame",
         true,
         0.9,
         [](CircleProgress& c, CircleProgress::Done d) { c.fill(0, std::nullopt, 400, d); },
         {{0, 0.9}, {frame, 0}},
         frame},
        {"a fixed step takes its frames whatever the duration",
         false,
         0.7,
         [](CircleProgress& c, CircleProgress::Done d) { c.fill(1, 0.01, 100, d); },
         {{0, 0}, {99 * frame, 0.99}, {100 * frame, 1}},
         100 * frame},
        {"by time from the stored level when continuous",
         true,
         0.2,
         [](CircleProgress& c, CircleProgress::Done d) { c.fill(0.6, std::nullopt, 400, d); },
         {{0, 0.2}, {200, 0.4}, {400, 0.6}},
         400},
        {"down to empty",
         true,
         0.8,
         [](CircleProgress& c, CircleProgress::Done d) { c.fillDown(0, 200, d); },
         {{0, 0.8}, {100, 0.4}, {200, 0}},
         200},
        {"down to a level above empty takes its whole time",
         true,
         0.8,
         [](CircleProgress& c, CircleProgress::Done d) { c.fillDown(0.4, 200, d); },
         {{0, 0.8}, {100, 0.6}, {190, 0.42}, {200, 0.4}},
         200},
        {"down at once without a duration",
         true,
         0.8,
         [](CircleProgress& c, CircleProgress::Done d) { c.fillDown(0.3, std::nullopt, d); },
         {{0, 0.3}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ring = CircleProgress::create({.continuous = c.continuous});
        harness->stage().scenes()->insert(ring);
        if (c.start) ring->fill(*c.start);
        std::optional<double> doneAt;
        const double start = now();
        c.animate(*ring, [&] { doneAt = now() - start; });
        // A negative time means the callback runs inside the call itself. The clock has not moved
        // by then, so the recorded time is exactly 0.
        if (c.doneAt < 0) {
            EXPECT_EQ(doneAt, 0.0) << "called back at once";
            EXPECT_DOUBLE_EQ(*ring->percent, c.levels.back().second);
        }
        // The clock only runs forward, so each case lists its levels by rising time. An entry at 0
        // is checked before any frame has passed.
        for (const auto& [at, level] : c.levels) {
            while (now() - start < at - 1e-9)
                tick(frame);
            EXPECT_NEAR(ring->shownLevel(), level, 1e-9) << "at " << at;
            // The stored level has to keep up with the drawn one during the animation; -1 makes an
            // empty value fail the comparison.
            EXPECT_NEAR(ring->percent.value_or(-1), level, 1e-9) << "stored at " << at;
            // Until the final time the callback must stay silent, even when the level is already
            // close to its target.
            if (at < c.doneAt) {
                EXPECT_FALSE(doneAt) << "at " << at;
            }
        }
        if (c.doneAt >= 0) {
            EXPECT_EQ(doneAt, c.doneAt);
        }
        EXPECT_TRUE(ring->bg->isVisible);
        EXPECT_FLOAT_EQ(ring->bg->radialWipe->progress, static_cast<float>(ring->shownLevel()));
        ring->removeSelf();
    }
}

TEST_F(HudTest, ARingStopsWithItsRemovalAndPausesWhereItStands) {
    auto ring = CircleProgress::create({.continuous = true});
    harness->stage().scenes()->insert(ring);
    bool done = false;
    ring->fill(1, std::nullopt, 1000, [&] { done = true; });
    tick(250);
    ring->pauseEffect();
    // Far longer than the whole fill, to show that paused time does not count: 250 of 1000 ms give
    // 0.25, and 250 more after the resume give 0.5.
    tick(5000);
    EXPECT_NEAR(ring->shownLevel(), 0.25, 1e-9);
    ring->resumeEffect();
    tick(250);
    EXPECT_NEAR(ring->shownLevel(), 0.5, 1e-9) << "time runs from the resume";
    ring->removeSelf();
    // The fill had 500 ms left, so this would have completed it if the removal had not stopped it.
    tick(1000);
    EXPECT_FALSE(done);
    EXPECT_FALSE(ring->animating());

    auto other = CircleProgress::create();
    other->fill(0.5);
    other->reset();
    EXPECT_FALSE(other->percent);

    auto zoomed = CircleProgress::create();
    bool zoomDone = false;
    zoomed->zoomIn([&] { zoomDone = true; });
    // The zoom overshoots to 1.2 at 350 ms and is back at its normal size, with the callback made,
    // at 500.
    run(350);
    EXPECT_NEAR(zoomed->xScale, 1.2, 1e-6);
    run(150);
    EXPECT_TRUE(zoomDone);
    EXPECT_FLOAT_EQ(zoomed->xScale, 1);
}

TEST_F(HudTest, TheProgressBarGrowsFromTheLeftAndHidesAtNothing) {
    auto bar = SongProgress::create();
    EXPECT_FLOAT_EQ(bar->activeBar->width(), 960);
    EXPECT_FLOAT_EQ(bar->activeBar->height(), 4);
    EXPECT_FLOAT_EQ(bar->inActiveBar->alpha, 0.35f);
    // An empty scale stands for a hidden bar. Values above 1 are cut to the full width, so 1.7
    // gives 1.0, while 0 and -1 hide the bar and its scale is then not looked at.
    const std::pair<double, std::optional<float>> cases[] = {
        {0.5, 0.5f}, {1.7, 1.0f}, {0, std::nullopt}, {-1, std::nullopt}, {0.01, 0.01f}};
    for (const auto& [p, scale] : cases) {
        SCOPED_TRACE(p);
        bar->setProgress(p);
        EXPECT_EQ(bar->activeBar->isVisible, scale.has_value());
        if (scale) {
            EXPECT_FLOAT_EQ(bar->activeBar->xScale, *scale);
            EXPECT_FLOAT_EQ(bar->activeBar->contentBounds().xMin, 0) << "from the left edge";
        }
    }
}

TEST_F(HudTest, AHudStarShowsOneOfItsLooks) {
    // Two plain squares will do as looks, since only their order in the group and their visibility
    // matter.
    auto normal = engine::Rect::create(10, 10), active = engine::Rect::create(10, 10);
    auto star = StarScore::create(normal, active);
    EXPECT_EQ(star->child(0), normal);
    EXPECT_TRUE(normal->isVisible);
    EXPECT_FALSE(active->isVisible);
    star->isActive(true);
    EXPECT_FALSE(normal->isVisible);
    EXPECT_TRUE(active->isVisible);
    star->isActive(false);
    EXPECT_TRUE(normal->isVisible);
}

TEST_F(HudTest, TheBeatEffectFlashesTheRatingAndTurns) {
    auto beat = BeatEffect::create();
    beat->createEffect();
    ASSERT_EQ(beat->effectGroup->numChildren(), 10u);
    EXPECT_NEAR(beat->effectGroup->child(0)->x, 60, 1e-4);
    // Ten glows share a circle of radius 60, 36 degrees apart. The first sits at x 60 and the
    // second at y 60 times sin 36, about 35.3.
    EXPECT_NEAR(beat->effectGroup->child(1)->y, 60 * std::sin(36 * 3.14159265 / 180), 1e-3);
    EXPECT_FLOAT_EQ(beat->effectGroup->child(0)->alpha, 0.3f);
    EXPECT_FALSE(beat->textStatus->isVisible);

    // A rating text wins over the accuracy: 100 with "Perfect" shows the word, and only an event
    // without a text shows its number as a percentage.
    const std::pair<BeatEvent, std::string> cases[] = {{{std::nullopt, 87}, "87%"},
                                                       {{"Perfect", 100}, "Perfect"},
                                                       {{"Play Slower", {}}, "Play Slower"}};
    for (const auto& [event, text] : cases) {
        beat->normalBeat(event);
        EXPECT_EQ(beat->textStatus->text(), text);
    }
    EXPECT_TRUE(beat->textStatus->isVisible);
    EXPECT_FLOAT_EQ(beat->textStatus->alpha, 1);
    EXPECT_FLOAT_EQ(beat->textStatus->xScale, 0.5f);
    // The clock stood still during the three beats, so these times count from the last one. The
    // ring peaks at 100 ms and settles by 400, while the text grows from half size and fades until
    // 1000.
    run(100, 10);
    EXPECT_NEAR(beat->effectGroup->xScale, 1.2, 1e-6);
    run(300, 10);
    EXPECT_NEAR(beat->effectGroup->xScale, 1, 1e-6);
    run(600, 10);
    EXPECT_NEAR(beat->textStatus->alpha, 0, 1e-6);
    EXPECT_NEAR(beat->textStatus->xScale, 1, 1e-6);

    beat->normalBeat(std::nullopt);  // the ring pulses, the text stays as it was
    EXPECT_EQ(beat->textStatus->text(), "Play Slower");
    run(400, 10);

    beat->start();
    tick(1000);
    EXPECT_NEAR(beat->effectGroup->rotation, 50, 1e-4);
    // The ring turns 50 degrees in a second and each glow turns back by the same amount, so the
    // glows travel round the circle without tilting.
    EXPECT_NEAR(beat->effectGroup->child(3)->rotation, -50, 1e-4) << "each glow keeps its look";
    beat->stop();
    tick(1000);
    EXPECT_NEAR(beat->effectGroup->rotation, 50, 1e-4);
}

TEST_F(HudTest, ThePauseMenuShowsInASecondAndDeliversOneChoice) {
    auto menu = PausedUI::create();
    harness->stage().scenes()->insert(menu);
    for (const auto* b : {&menu->btnSongbook, &menu->btnRestart, &menu->btnResume})
        EXPECT_LT(b->button->contentBounds().yMax, 0) << "waiting above the top";
    EXPECT_FLOAT_EQ(menu->btnSongbook.button->x, 240);
    EXPECT_FLOAT_EQ(menu->btnResume.button->x, 720);
    EXPECT_FLOAT_EQ(menu->groupChangeDiff->y, 640 - 90);

    std::optional<double> shownAt;
    const double start = now();
    menu->show([&] { shownAt = now() - start; });
    // Time is stopped 20 ms short of the full second to prove that the callback is not early, then
    // carried 20 ms past it.
    run(1000 - 20, 10);
    EXPECT_FALSE(shownAt);
    run(40, 10);
    EXPECT_NEAR(*shownAt, 1000, 10);
    for (const auto* b : {&menu->btnSongbook, &menu->btnRestart, &menu->btnResume}) {
        EXPECT_FLOAT_EQ(b->button->y, 320);
        EXPECT_FLOAT_EQ(b->label->xScale, 1);
        EXPECT_FLOAT_EQ(b->label->alpha, 1);
        EXPECT_EQ(b->label->text(), b == &menu->btnSongbook  ? "Songbook"
                                    : b == &menu->btnRestart ? "Restart"
                                                             : "Resume");
    }
    EXPECT_FLOAT_EQ(menu->groupChangeDiff->xScale, 1);

    // A finger on a button swells its glow.
    const engine::Point restart = centreOf(*menu->btnRestart.button);
    // Pressed without a release, because the choice is made only when the finger lifts; until then
    // just the glow may change.
    harness->press(restart.x, restart.y);
    run(150, 10);
    EXPECT_NEAR(menu->btnRestart.effectSprite->alpha, 1, 1e-6);

    std::vector<std::pair<std::string, double>> chosen;
    menu->events.onSelect.connect([&](const PauseSelectEvent& e) {
        chosen.push_back({e.action, now() - start});
    });
    // The clock does not move between this reading and the release, so the 600 ms expected below
    // are measured from the choice.
    const double pressed = now() - start;
    harness->release(restart.x, restart.y);
    run(300, 10);
    const engine::Point resume = centreOf(*menu->btnResume.button);
    // Halfway through the hide both ways in are tried, a real tap and a direct call. The first
    // choice has to stand, and the 700 ms run in total reach beyond its event at 600.
    harness->tap(resume.x, resume.y);  // a second choice during the hide
    menu->onSelect("Songbook");
    run(400, 10);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, "Restart");
    EXPECT_NEAR(chosen[0].second - pressed, 600, 10);
    // The chosen button keeps its place and size while the other two shrink and fade along with
    // the difficulty group.
    EXPECT_FLOAT_EQ(menu->btnRestart.button->x, 480);
    EXPECT_FLOAT_EQ(menu->btnRestart.button->y, 320);
    EXPECT_FLOAT_EQ(menu->btnRestart.button->xScale, 1) << "keeps its scale";
    for (const auto* b : {&menu->btnSongbook, &menu->btnResume}) {
        EXPECT_NEAR(b->button->xScale, 0.01, 1e-6);
        EXPECT_NEAR(b->button->alpha, 0, 1e-6);
    }
    EXPECT_NEAR(menu->groupChangeDiff->alpha, 0, 1e-6);
}
