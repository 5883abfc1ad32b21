// The comet and the fireworks.
#include <cmath>
#include <optional>
#include <vector>

#include "ScreenFixture.h"
#include "play/EffectComet.h"
#include "play/EffectFirework.h"

namespace {

using EffectsTest = ScreenTest;

}  // namespace

TEST_F(EffectsTest, FireworksFireTheWholeStarsAsRocketsThenCallBack) {
    auto sky = makeSky();
    struct Case {
        double n;
        std::vector<double> rockets;
        double callback;
    };
    // Rockets leave at 500 ms and then every 1500 ms, one for each whole star, and the callback
    // comes 2500 ms after the last launch. A rating of 2.5 drops its half: rockets at 500 and
    // 2000, callback at 4500. Without any whole star the callback still comes, at 1500.
    const Case cases[] = {{3, {500, 2000, 3500}, 6000},
                          {2.5, {500, 2000}, 4500},
                          {1, {500}, 3000},
                          {0.5, {}, 1500},
                          {0, {}, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto& fw = EffectFirework::get();
        std::optional<double> calledAt;
        const double start = now();
        fw.create(c.n, [&] { calledAt = now() - start; });
        // The layer lies directly above the sky, behind every scene.
        const auto& backdrop = harness->stage().backdrop();
        ASSERT_EQ(backdrop->numChildren(), 2u);
        EXPECT_EQ(backdrop->child(0), sky);
        EXPECT_EQ(backdrop->child(1), fw.Group);
        std::vector<double> launches;
        // The emit sound serves as a launch probe. It is set after create() but before the clock
        // moves, so the first launch at 500 ms is already recorded.
        fw.particles.setEmitSound("EmLauncher", [&] { launches.push_back(now() - start); });
        // All the expected times are multiples of the 10 ms step, so the recorded times can be
        // compared exactly.
        run(c.callback + 100, 10);
        EXPECT_EQ(launches, c.rockets);
        EXPECT_EQ(calledAt, c.callback);
        // The next case uses the same effect object and counts two children in the backdrop, so
        // the layer has to be gone by then.
        fw.cleanUp();
        EXPECT_EQ(backdrop->numChildren(), 1u);
        EXPECT_EQ(fw.particles.particleCount(), 0u);
    }
}

TEST_F(EffectsTest, RocketsBurstAtTheirTopEndOnAlternateEmitters) {
    auto& fw = EffectFirework::get();
    fw.create(3);
    // The launch at 500 plus 1000 ms of flight puts the burst at 1500; stopping at 1550 shows it
    // before the streaks join at 1750.
    run(500 + 1000 + 50, 10);  // the first rocket's life
    EXPECT_EQ(fw.currNum, 1);
    auto first = fw.particles.emitterGroup("EmExplosion1");
    auto second = fw.particles.emitterGroup("EmExplosion2");
    EXPECT_EQ(first->numChildren(), 3u + 30u) << "stars and the first sparks at once";
    EXPECT_EQ(second->numChildren(), 0u);
    run(250, 10);
    EXPECT_EQ(first->numChildren(), 3u + 30u + 30u) << "the streaks 250 ms later";
    // Its stars appear around the rocket's top end, below the launcher.
    const auto b = first->contentBounds();
    EXPECT_LT(b.yMax, 0.85f * 640);
    // This is 3300 ms after the start. The second rocket left at 2000 and burst at 3000, so its
    // burst is 300 ms old, the age at which the first one held 63 objects.
    run(1500, 10);
    EXPECT_EQ(fw.currNum, 2);
    EXPECT_EQ(second->numChildren(), 3u + 30u) << "stars and streaks";
    run(1500, 10);
    EXPECT_EQ(fw.currNum, 1);
    // Bursts fade away within their life.
    run(4100, 50);
    EXPECT_EQ(fw.particles.particleCount(), 0u);
}

TEST_F(EffectsTest, CleaningUpBeforeTheEndStopsRocketsAndTheCallback) {
    auto& fw = EffectFirework::get();
    bool called = false;
    fw.create(3, [&] { called = true; });
    std::vector<double> launches;
    fw.particles.setEmitSound("EmLauncher", [&] { launches.push_back(now()); });
    // By 2100 ms the rockets of 500 and 2000 are up, while the one of 3500 and the callback of
    // 6000 are still pending. The later 5000 ms run passes both times, so a timer that outlived
    // cleanUp() would show.
    run(2100, 10);
    EXPECT_EQ(launches.size(), 2u);
    fw.cleanUp();
    EXPECT_FALSE(fw.running());
    EXPECT_EQ(harness->stage().backdrop()->numChildren(), 0u);
    run(5000, 50);
    EXPECT_EQ(launches.size(), 2u);
    EXPECT_FALSE(called);
}

TEST_F(EffectsTest, TheCometFliesAlongItsDirectionAndStartsAgainUntilRemoved) {
    auto sky = makeSky();
    auto comet = EffectComet::create({1000});
    sky->insert(1, comet);
    for (int flight = 0; flight < 6; ++flight) {
        ASSERT_TRUE(comet->comet);
        // Kept so that the finished image can still be examined after the comet has put the next
        // one in its place.
        auto image = comet->comet;
        const float x0 = image->x, y0 = image->y;
        EXPECT_FLOAT_EQ(y0, 0);
        EXPECT_FLOAT_EQ(image->rotation, 120.0f * comet->direction);
        run(500, 10);
        const float dx = image->x - x0, dy = image->y - y0;
        EXPECT_GT(dx * comet->direction, 0);
        // The path lies 60 degrees off the vertical: tan 60 is about 1.73, so a fall of 100 units
        // goes with about 173 units sideways, signed by the direction.
        EXPECT_NEAR(dx / dy, std::tan(60 * 3.14159265 / 180) * comet->direction, 1e-3);
        run(500, 10);
        EXPECT_TRUE(image->isDestroyed()) << "gone on arrival at the water line";
        EXPECT_NE(comet->comet, image) << "the next one flies";
    }
    comet->removeEff();
    EXPECT_EQ(sky->indexOf(comet.get()), std::nullopt);
    // Three flight times long, so a restart that was still scheduled would have put a comet back.
    run(3000, 50);
    for (const auto& child : sky->children())
        EXPECT_EQ(std::dynamic_pointer_cast<EffectComet>(child), nullptr);
    EXPECT_EQ(comet->numChildren(), 0u);
}

TEST_F(EffectsTest, ACometFromAnEdgeFliesIntoTheScreen) {
    // A screen one unit wide: every flight starts at one of its edges.
    Application::get().config.contentWidth = 1;
    auto comet = EffectComet::create({100});
    for (int flight = 0; flight < 20; ++flight) {
        EXPECT_EQ(comet->direction, comet->comet->x == 0 ? 1 : -1) << comet->comet->x;
        tick(100);  // arrives; the next one waits at its start
    }
    comet->removeEff();
}
