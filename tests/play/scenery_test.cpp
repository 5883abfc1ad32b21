// The sky, the water and the sceneries of the play screen.
#include <cmath>
#include <map>
#include <set>

#include "ScreenFixture.h"
#include "play/IngameBackground.h"
#include "play/WaterWave.h"

namespace {

using SceneryTest = ScreenTest;

// Takes the midpoint of the bounds, so the answer doesn't depend on where the object's own x sits
// within its drawing.
float centreX(const engine::DisplayObject& o) {
    const auto b = o.contentBounds();
    return (b.xMin + b.xMax) / 2;
}

}  // namespace

// The view is chosen by the y of bgGroup. At 640 the upper image, placed at -320 inside the group,
// has its centre at 640 - 320 = 320, the middle of a 640-high screen. For the lower view the group
// sits at 0 and that image at +320, which lands on the same spot.
TEST_F(SceneryTest, TheSkyIsBuiltInItsUpperViewWithCloudsOnTop) {
    auto sky = makeSky();
    ASSERT_EQ(sky->numChildren(), 3u);
    EXPECT_EQ(sky->child(0), sky->bgGroup);
    EXPECT_EQ(sky->child(1), sky->skyGui);
    EXPECT_EQ(sky->child(2), sky->frontGroup);
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 640);
    // The front group and skyGui move by 0.6 and 0.1 of the screen height where the background
    // moves by a whole one, so the layers slide at different speeds during a pan.
    EXPECT_FLOAT_EQ(sky->frontGroup->y, 0.6f * 640);
    EXPECT_FLOAT_EQ(sky->skyGui->y, 0.1f * 640);
    EXPECT_EQ(sky->frontGroup->numChildren(), 3u);
    EXPECT_LT(sky->frontGroup->findByName("cloud2")->xScale, 0) << "mirrored";
    EXPECT_EQ(sky->stars.size(), 14u);
    // At creation just the image of the current view exists; the other one is added when a pan
    // begins.
    ASSERT_EQ(sky->images.size(), 1u);
    EXPECT_EQ(sky->bg, sky->images.at("bgupper"));
    // The upper image sits one screen above the group's origin: in view.
    EXPECT_FLOAT_EQ(sky->bg->y, -320);

    auto lower = Sky::create({.position = Sky::lowerView});
    EXPECT_FLOAT_EQ(lower->bgGroup->y, 0);
    EXPECT_FLOAT_EQ(lower->bg->y, 320);
    EXPECT_NE(lower->images.count("bglowwer"), 0u);
}

// The clouds and the stars run on the same clock, so the ticks spent on the stars count towards
// the cloud's swing as well.
TEST_F(SceneryTest, StarsTwinkleAndCloudsSwing) {
    auto sky = makeSky();
    const float cloud2 = sky->frontGroup->findByName("cloud2")->x;
    sky->startEffect();
    tick(16);  // the first frame: no time has run yet
    const auto& star1 = sky->stars[0];
    // The sine takes radians. The checked stars start at phase 30 times their one-based position
    // (30 for the first, 90 for the third), which keeps them out of step, and the phase grows by
    // 1.25 per second.
    EXPECT_NEAR(star1->xScale, 0.75 * sky->scale0[0] * std::sin(30.0) + 0.25, 1e-5);
    tick(1000);
    EXPECT_NEAR(star1->yScale, 0.75 * sky->scale0[0] * std::sin(1.25 + 30.0) + 0.25, 1e-5);
    EXPECT_NEAR(sky->stars[2]->xScale, 0.75 * sky->scale0[2] * std::sin(1.25 + 90.0) + 0.25, 1e-5);

    // cloud2: 100 ms of rest, 5000 ms to the right by 50, rest, then to the left.
    run(100 + 5000 - 1016, 50);
    // 1016 ms had gone by before that run, so this is 5100 ms after the first frame: the rest of
    // 100 ms and the full move to the right.
    EXPECT_NEAR(sky->frontGroup->findByName("cloud2")->x, cloud2 + 50, 0.5);
    // The second swing ends 50 to the left of the starting place, so the cloud covers 100 in these
    // 5000 ms, not 50.
    run(100 + 5000, 50);
    EXPECT_NEAR(sky->frontGroup->findByName("cloud2")->x, cloud2 - 50, 0.5);
    // Stopping freezes clouds and stars where they are; neither goes back to its starting place or
    // scale.
    sky->stopEffect();
    const float stopped = sky->frontGroup->findByName("cloud2")->x;
    const float scale = star1->xScale;
    run(1000, 50);
    EXPECT_FLOAT_EQ(sky->frontGroup->findByName("cloud2")->x, stopped);
    EXPECT_FLOAT_EQ(star1->xScale, scale);
}

TEST_F(SceneryTest, PansBetweenTheViewsAndAnInterruptedPanLeavesBothImages) {
    auto sky = makeSky();
    sky->moveLeft(500);  // no side views
    sky->moveRight(500);
    // 600 ms is longer than the 500 ms asked for, so a sideways pan would have shown by now.
    tick(600);
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 640);

    // The target image is added and becomes bg as soon as the pan starts, while the old one stays
    // until a pan finishes. Both have to exist while the border between them crosses the screen.
    sky->moveDown(500);
    EXPECT_EQ(sky->images.size(), 2u);
    EXPECT_EQ(sky->bg, sky->images.at("bglowwer"));
    run(200);
    const float stoppedAt = sky->bgGroup->y;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 640);
    // Reversing after 200 of 500 ms cancels the running pan before its end step, the one that
    // removes an image. The new pan must start from the y reached so far and reuse the two images
    // already there.
    sky->moveUp(500);
    EXPECT_EQ(sky->images.size(), 2u) << "the interrupted pan removed nothing";
    run(100);
    EXPECT_GT(sky->bgGroup->y, stoppedAt) << "the down pan stopped where it was";
    // 100 + 450 ms passes the 500 ms of the up pan, so its end step has run and dropped the image
    // that is out of view.
    run(450);
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 640);
    EXPECT_FLOAT_EQ(sky->frontGroup->y, 0.6f * 640);
    EXPECT_FLOAT_EQ(sky->skyGui->y, 0.1f * 640);
    EXPECT_EQ(sky->images.count("bglowwer"), 0u) << "the lower image goes with the up pan";
    EXPECT_EQ(sky->bgGroup->numChildren(), 1u);

    sky->moveDown(1000);
    run(1050);
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 0);
    EXPECT_FLOAT_EQ(sky->frontGroup->y, 0);
    EXPECT_FLOAT_EQ(sky->skyGui->y, 0);
    EXPECT_EQ(sky->images.count("bgupper"), 0u);

    // A new visible size: the image of the last view is stretched to it.
    Application::get().config.contentWidth = 1200;
    sky->resizeUI();
    // The width is read from the configuration when resizeUI is called, so the configuration has
    // to change first.
    EXPECT_FLOAT_EQ(sky->bg->contentBounds().width(), 1200);
}

TEST_F(SceneryTest, TheWaterIsCentredOnItsOriginWithTheWavesOnItsTopEdge) {
    // The params are named, not passed as a temporary, because create writes the enlarged height
    // back into them and the test reads it afterwards.
    WaterWaveParams params{{{"wave1.png", 0.75}, {"wave2.png", -0.75}}, 150, std::nullopt};
    auto water = WaterWave::create(params);
    // This is the height the waves add: 34 * 1.5 * 960 / 2048 = 23.90625, so 150 becomes about
    // 173.9 and the bounds run from about -86.95 to 86.95.
    const double extra = 34.0 * 1.5 * 960 / 2048;
    EXPECT_NEAR(params.height, 150 + extra, 1e-3);
    const auto b = water->contentBounds();
    EXPECT_NEAR(b.yMin, -params.height / 2, 0.01);
    EXPECT_NEAR(b.yMax, params.height / 2, 0.01);
    // The waves are half as wide again as the screen (1440 against 960), which leaves them room to
    // drift; the body below is exactly 960 wide.
    EXPECT_NEAR(b.width(), 1.5 * 960, 0.01);
    const auto waves = water->waveGroup->contentBounds(), body = water->water->contentBounds();
    EXPECT_NEAR(waves.yMax, body.yMin, 0.01);
    EXPECT_FLOAT_EQ(body.width(), 960);
}

TEST_F(SceneryTest, AWaveTurnsAtTheEdgeOfTheScreenBeforeItMoves) {
    WaterWaveParams params{{{"wave1.png", -1}, {"wave2.png", 1}}, 150, std::nullopt};
    auto water = WaterWave::create(params);
    // With the origin at 480, a screen position p is p - 480 inside the water. That is where the
    // -480 in both placements below comes from.
    water->x = 480;
    harness->stage().scenes()->insert(water);
    auto& left = water->waves[0];
    auto& right = water->waves[1];
    // The left-moving wave's right edge exactly at the screen's right edge + 10.
    left.image->x = 960 + 10 - 480 - left.image->contentBounds().width() / 2;
    // The right-moving wave one pixel short of its turning point.
    right.image->x = -10 - 480 + right.image->contentBounds().width() / 2 - 1;
    const float leftAt = left.image->x, rightAt = right.image->x;
    water->start();
    tick(16);  // the first frame measures no time
    tick(20);
    // The edge is checked before the move. The wave starts at exactly 970, turns, and its step of
    // this frame already goes right: 20 ms * 0.25 = 5.
    EXPECT_EQ(left.current, 1) << "turned on that frame";
    EXPECT_FLOAT_EQ(left.image->x, leftAt + 20 * 0.25f);
    EXPECT_EQ(right.current, 1) << "not there yet";
    // Its left edge was at -11 with the turning point at -10, so it still moves right by 5 to -6.
    // The next frame finds it past the point and turns it.
    EXPECT_FLOAT_EQ(right.image->x, rightAt + 20 * 0.25f);
    tick(20);
    EXPECT_EQ(right.current, -1);
    water->stop();
    const float stopped = left.image->x;
    tick(100);
    EXPECT_FLOAT_EQ(left.image->x, stopped);
}

TEST_F(SceneryTest, TheTutorialAlwaysHasTheIslandOtherwiseEachSceneryIsAsLikely) {
    Application::get().inTutorial = true;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(IngameBackground::create()->className(), "BackgroundIsland");
    // The flag has to be off before the draws below, or each of them would give the island.
    Application::get().inTutorial = false;

    auto picks = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 150; ++i)
            out.push_back(IngameBackground::create()->className());
        return out;
    };
    // Seeding again with the same number must replay the same 150 draws. With three sceneries, 50
    // of each are expected, and the margin of 20 allows for chance.
    seedPlayRandom(11);
    const auto first = picks();
    seedPlayRandom(11);
    EXPECT_EQ(picks(), first) << "the pick follows the seed";
    std::map<std::string, int> count;
    for (const auto& name : first)
        ++count[name];
    for (const char* name : {"BackgroundMountain", "BackgroundCity", "BackgroundIsland"})
        EXPECT_NEAR(count[name], 50, 20) << name;
}

TEST_F(SceneryTest, EachSceneryPopsInToItsRestingLookAndThenCallsBack) {
    struct Case {
        int pick;
        const char* name;
        double lastAt;  // ms of the chain's last animation end
        const char* lastPart;
    };
    // Island: daoGiua, cay3, cay2 (450 each), cay5 (500), the right mountains
    // from 600 ms on, nuiTrai, cayT. City: three houses, four posts, the cable.
    const Case cases[] = {
        {3, "Island", 3850, "cayT"}, {2, "", 3850, "cable"}, {1, "", 7 * 450, "nui7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        auto scenery = IngameBackground::create(c.pick);
        EXPECT_EQ(scenery->name, c.name);
        harness->stage().scenes()->insert(scenery);
        // restBounds is the layout at full size, so it can be compared with the finished animation
        // even though the parts are waiting small at this point.
        const engine::Bounds rest = scenery->restBounds;
        EXPECT_GT(rest.width(), 900);
        EXPECT_LT(scenery->gui->contentBounds().height(), rest.height() / 2) << "waiting small";
        const auto last = scenery->gui->object(c.lastPart);
        ASSERT_NE(last, nullptr);
        // The waiting parts are held at a hundredth of their size, so the resting scale can be
        // worked out before the animation begins.
        const float target = last->yScale * 100;

        double doneAt = -1;
        const double start = now();
        scenery->show([&] { doneAt = now() - start; });
        // Stops 40 ms short of the end to show that the callback hasn't run; the next 100 ms carry
        // the clock past it. Frames are 10 ms apart, so the callback may come about one frame
        // late, which the tolerance of 12 covers.
        run(c.lastAt - 40, 10);
        EXPECT_LT(doneAt, 0) << "not before its last part";
        run(100, 10);
        EXPECT_NEAR(doneAt, c.lastAt, 12);
        EXPECT_FLOAT_EQ(last->yScale, target);
        // Every part is back where the layout put it.
        const engine::Bounds shown = scenery->gui->contentBounds();
        EXPECT_NEAR(shown.xMin, rest.xMin, 0.5);
        EXPECT_NEAR(shown.xMax, rest.xMax, 0.5);
        EXPECT_NEAR(shown.yMin, rest.yMin, 0.5);
        EXPECT_NEAR(shown.yMax, rest.yMax, 0.5);
        scenery->removeSelf();
    }
}

TEST_F(SceneryTest, TheCityStretchesItsBridgeToTheGapBetweenTheHouses) {
    auto city = IngameBackground::create(2);
    city->show();
    // The city's pop-in takes 3850 ms. Measuring sooner could catch parts that are still below
    // their full size.
    run(4000, 20);
    const auto gui = city->gui;
    const float gap =
        gui->object("nha4")->contentBounds().xMin - gui->object("nha3")->contentBounds().xMax;
    EXPECT_NEAR(gui->object("cable")->contentBounds().width(), gap, 0.5);
    EXPECT_NEAR(centreX(*gui->object("cot1")), 350, 0.5);
}
