/*
 * Drives the particle library through its public calls and checks the resulting pictures, counts
 * and callbacks against values worked out by hand. A test names an emitter and a particle type,
 * attaches one to the other, starts the emitter and then moves time on with update, since nothing
 * ages or moves between those calls. The shared fixture holds the library, a layer for the emitter
 * groups, the reported particle ends and the captured log text. Directions are in degrees, with 0
 * up, 90 right and 180 down, and y grows downwards. Tests that loop over a table clear the library
 * at the start of each pass, so that no emitter or particle carries over.
 */
#include "engine/particles/Particles.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// One call of an end listener, with the arguments in the order they arrive.
struct Ended {
    float x, y, scale;
};

// Valid base settings that tests alter one by one. The picture size is given explicitly and is not
// square, so no size lookup is involved and swapped sides would show.
ParticleSettings plain() {
    ParticleSettings s;
    s.image = "gfx_particles/dot.png";
    s.imageWidth = 16;
    s.imageHeight = 64;
    s.lifeTimeMs = 1000;
    return s;
}

class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layer = Group::create();
        // A fixed seed keeps tests with random placement repeatable from run to run.
        lib.setSeed(1);
        // The sink captures this fixture, so it must be taken out again in TearDown; otherwise
        // later log lines would reach a destroyed object.
        oldSink = setLogSink([this](LogLevel, std::string_view m) { logged.emplace_back(m); });
    }
    void TearDown() override { setLogSink(oldSink); }

    // An emitter at (100, 200) heading `dir`, in `layer`, with one type attached.
    GroupPtr emitterWith(const ParticleSettings& s, int count, double durationMs = 0,
                         double delayMs = 0, float dir = 0) {
        GroupPtr g = lib.createEmitter("em", 100, 200, dir);
        // The library hands back the group without placing it in the layer, so the caller inserts
        // it.
        layer->insert(g);
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(lib.createParticleType("t", s));
        EXPECT_TRUE(lib.attach("em", "t", count, durationMs, delayMs));
        // Tests that need a different reaction set their own listener afterwards, which takes the
        // place of this one.
        lib.setEndListener("em", [this](float x, float y, float sc) {
            ended.push_back({x, y, sc});
        });
        return g;
    }

    // Returns the group's children as images, in child order. Callers rely on that being emission
    // order, with the oldest particle at index 0. A child of another kind fails the test but still
    // takes its slot as null, so the indexes stay aligned.
    static std::vector<std::shared_ptr<Image>> images(const GroupPtr& g) {
        std::vector<std::shared_ptr<Image>> out;
        for (const auto& c : g->children()) {
            auto img = std::dynamic_pointer_cast<Image>(c);
            EXPECT_NE(img, nullptr);
            out.push_back(img);
        }
        return out;
    }

    // Advances in equal steps until at least totalMs has passed; the last step is not shortened,
    // so 1100 ms in steps of 7 really runs 158 steps, or 1106 ms. The small tolerance absorbs
    // rounding in the running sum: 66 steps of 1000/60 may add up to just under 1100, which would
    // otherwise cause a 67th step.
    void run(double totalMs, double stepMs) {
        for (double t = 0; t < totalMs - 1e-9; t += stepMs)
            lib.update(stepMs);
    }

    Particles lib;
    GroupPtr layer;
    // Grows over the whole test; clearing the library does not empty it, so looping tests clear it
    // themselves.
    std::vector<Ended> ended;
    std::vector<std::string> logged;
    LogSink oldSink;
};

TEST_F(ParticlesTest, BurstEmitsItsCountAfterItsDelay) {
    struct Case {
        double delayMs;
        int count;
        std::vector<std::pair<double, std::size_t>> expected;  // after stepping ms: children
    };
    // The times are increments, not points on a clock. In the second row 200 + 49 = 249 ms is
    // still short of the 250 ms delay, and the next 1 ms releases all five at once.
    const Case cases[] = {
        {0, 3, {{0, 3}, {100, 3}}},
        {250, 5, {{0, 0}, {200, 0}, {49, 0}, {1, 5}, {100, 5}}},
        {100, 0, {{0, 0}, {200, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayMs);
        lib.clear();
        GroupPtr g = emitterWith(plain(), c.count, 0, c.delayMs);
        ASSERT_TRUE(lib.start("em"));
        for (auto [ms, n] : c.expected) {
            // A first entry of 0 checks the state straight after start, showing that a burst
            // without delay does not wait for an update.
            if (ms > 0) lib.update(ms);
            EXPECT_EQ(g->numChildren(), n) << "after " << ms;
        }
        EXPECT_EQ(lib.particleCount(), g->numChildren());
    }
}

TEST_F(ParticlesTest, ParticlePictureTakesTheTypesLook) {
    ParticleSettings s = plain();
    s.blendMode = BlendMode::Add;
    s.verticalReference = 1;
    s.startColor = {0.5f, 0.75f, 1, 1};
    s.startOpacity = 0.25f;
    s.startScale = 0.5f;
    GroupPtr g = emitterWith(s, 1);
    lib.start("em");
    auto img = images(g).at(0);
    EXPECT_EQ(img->file, "gfx_particles/dot.png");
    // Scale is held apart from size, so width and height stay 16 and 64 although the start scale
    // is 0.5.
    EXPECT_FLOAT_EQ(img->width(), 16);
    EXPECT_FLOAT_EQ(img->height(), 64);
    EXPECT_EQ(img->blendMode, BlendMode::Add);
    EXPECT_FLOAT_EQ(img->anchorY, 1);
    EXPECT_EQ(img->fill, (Color{0.5f, 0.75f, 1, 1}));
    EXPECT_FLOAT_EQ(img->alpha, 0.25f);
    EXPECT_FLOAT_EQ(img->xScale, 0.5f);
    EXPECT_FLOAT_EQ(img->yScale, 0.5f);
    // The vertical reference moves only the anchor; the picture's own position is still the
    // emitter's point.
    EXPECT_FLOAT_EQ(img->x, 100);
    EXPECT_FLOAT_EQ(img->y, 200);
}

TEST_F(ParticlesTest, PictureSizeComesFromTheTypeTheSizeFunctionOrTheDefault) {
    struct Case {
        float w, h;
        bool withFunction;
        std::pair<int, int> fnAnswer;
        float expectW, expectH;
    };
    // The rows give the order of precedence: an explicit size wins even when the function would
    // answer 8 by 8, then the function's answer is used, and 32 by 32 is the fallback for a 0 by 0
    // answer or no function.
    const Case cases[] = {
        {16, 64, true, {8, 8}, 16, 64},
        {0, 0, true, {40, 20}, 40, 20},
        {0, 0, true, {0, 0}, 32, 32},  // unknown picture
        {0, 0, false, {}, 32, 32},
    };
    for (const auto& c : cases) {
        lib.clear();
        std::string asked;
        // The function refers to locals of this pass, so each pass must install its own, or null,
        // before anything is emitted.
        if (c.withFunction)
            lib.setImageSizeFunction([&](const std::string& f) {
                asked = f;
                return c.fnAnswer;
            });
        else
            lib.setImageSizeFunction(nullptr);
        ParticleSettings s = plain();
        s.imageWidth = c.w;
        s.imageHeight = c.h;
        GroupPtr g = emitterWith(s, 1);
        lib.start("em");
        auto img = images(g).at(0);
        EXPECT_FLOAT_EQ(img->width(), c.expectW);
        EXPECT_FLOAT_EQ(img->height(), c.expectH);
        if (c.withFunction && c.w == 0) {
            EXPECT_EQ(asked, "gfx_particles/dot.png");
        }
    }
}

TEST_F(ParticlesTest, ParticleEndsAfterItsLifeAndTheListenerGetsPositionAndScale) {
    ParticleSettings s = plain();
    s.startVelocity = 60;  // px/s to the right (direction 90)
    s.startScale = 0.5f;
    s.scaleInSpeed = 0.5f;  // per second
    s.lifeTimeMs = 1000;
    GroupPtr g = emitterWith(s, 2, 0, 0, 90);
    lib.start("em");
    // Held weakly so that the test itself does not keep the picture alive past its end.
    std::weak_ptr<Image> first = images(g).at(0);
    run(900, 100);
    EXPECT_EQ(g->numChildren(), 2u);
    EXPECT_TRUE(ended.empty());
    // The last step overshoots the life: the end is reported where the life ran out.
    lib.update(250);
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_EQ(lib.particleCount(), 0u);
    EXPECT_TRUE(first.expired() || first.lock()->isDestroyed());
    ASSERT_EQ(ended.size(), 2u);
    // One second at 60 px/s takes x from 100 to 160, and the scale grows from 0.5 by 0.5 to 1.0.
    // Time passed in total is 1150 ms, so counting the overshoot would give x 169 instead.
    for (const auto& e : ended) {
        EXPECT_NEAR(e.x, 160, 1e-3);
        EXPECT_NEAR(e.y, 200, 1e-3);
        EXPECT_NEAR(e.scale, 1.0, 1e-5);
    }
}

TEST_F(ParticlesTest, MotionFollowsVelocityChangeAndWeightAtAnyFrameRate) {
    struct Case {
        const char* what;
        float dir, velocity, change, weight;
        float dx, dy;  // after 1 s
    };
    // The change is a fraction of the start velocity per second. With -1 the speed falls from 60
    // to 0 over the second, averaging 30, hence 30 px. With -2 it reaches 0 after half a second,
    // giving 15 px, and stays there. With +1 it rises to 120, averaging 90. Weight simply adds to
    // this: 60 px up and 18 px down leave -42.
    const Case cases[] = {
        {"steady", 90, 60, 0, 0, 60, 0},
        {"steady up", 0, 60, 0, 0, 0, -60},
        {"slows to rest at the end", 90, 60, -1, 0, 30, 0},
        {"rests after half a second, never turns back", 90, 60, -2, 0, 15, 0},
        {"speeds up", 180, 60, 1, 0, 0, 90},
        // 0.01 px/frame/frame = 36 px/s^2: half of 36 in one second.
        {"weight pulls down", 0, 0, 0, 0.01f, 0, 18},
        {"weight bends a rise", 0, 60, 0, 0.01f, 0, -42},
    };
    // A 7 ms step does not divide the 1000 ms life: step 143 lands on 1001 ms, yet the reported
    // position must still be the one at 1000 ms.
    for (double stepMs : {100.0, 1000.0 / 60, 7.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " step " << stepMs);
            lib.clear();
            ended.clear();
            ParticleSettings s = plain();
            s.startVelocity = c.velocity;
            s.velocityChange = c.change;
            s.weight = c.weight;
            s.lifeTimeMs = 1000;
            emitterWith(s, 1, 0, 0, c.dir);
            lib.start("em");
            // Runs past the end of life because the result is read from the end listener, not from
            // the picture.
            run(1100, stepMs);
            ASSERT_EQ(ended.size(), 1u);
            EXPECT_NEAR(ended[0].x - 100, c.dx, 0.05);
            EXPECT_NEAR(ended[0].y - 200, c.dy, 0.05);
        }
    }
}

TEST_F(ParticlesTest, OpacityFadesInThenOutAndScaleStopsAtZero) {
    ParticleSettings s = plain();
    s.startOpacity = 0;
    s.fadeInSpeed = 2;
    s.fadeOutDelayMs = 750;
    s.fadeOutSpeed = -1;
    s.startScale = 0.5f;
    s.scaleInSpeed = -1;
    s.lifeTimeMs = 3000;
    GroupPtr g = emitterWith(s, 1);
    lib.start("em");
    auto img = images(g).at(0);
    struct Step {
        double atMs;
        float alpha, scale;
    };
    // Opacity rises by 2 per second to 0.5 at 250 ms and 1 at 500 ms, then holds at 1 until the
    // fade-out begins at 750 ms. At 1000 ms it has lost 0.25, and by 2000 ms it would be below
    // zero but is held at 0. Scale drops from 0.5 by 1 per second, reaches 0 at 500 ms and does
    // not turn negative.
    const Step steps[] = {
        {250, 0.5f, 0.25f}, {500, 1, 0}, {750, 1, 0}, {1000, 0.75f, 0}, {2000, 0, 0},
    };
    double t = 0;
    for (const auto& st : steps) {
        // The table holds absolute times while update takes the time since the last call.
        lib.update(st.atMs - t);
        t = st.atMs;
        EXPECT_NEAR(img->alpha, st.alpha, 1e-5) << st.atMs;
        EXPECT_NEAR(img->xScale, st.scale, 1e-5) << st.atMs;
    }
    EXPECT_EQ(g->numChildren(), 1u);  // faded out, still alive until its life ends
}

TEST_F(ParticlesTest, DurationSpreadsTheEmissionsEvenly) {
    GroupPtr g = emitterWith(plain(), 4, 400, 100);
    lib.start("em");
    // Four particles over 400 ms are 100 ms apart, and the first comes right at the end of the 100
    // ms delay, so they are due at 100, 200, 300 and 400. Nothing comes at 500, where the duration
    // closes. The 1000 ms life keeps all of them countable to the end.
    const std::pair<double, std::size_t> timeline[] = {
        {0, 0}, {100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 4}, {600, 4},
    };
    double t = 0;
    for (auto [at, n] : timeline) {
        if (at > t) lib.update(at - t);
        t = at;
        EXPECT_EQ(g->numChildren(), n) << "at " << at;
    }
}

TEST_F(ParticlesTest, ParticleDueBetweenFramesCatchesUp) {
    ParticleSettings s = plain();
    s.startVelocity = 100;
    GroupPtr g = emitterWith(s, 2, 100, 0, 90);  // second particle due at 50 ms
    lib.start("em");
    // One 80 ms frame covers both due times. The first particle has moved for 80 ms, or 8 px, and
    // the second only for the 30 ms since it was due, or 3 px.
    lib.update(80);
    auto imgs = images(g);
    ASSERT_EQ(imgs.size(), 2u);
    EXPECT_NEAR(imgs[0]->x, 108, 1e-3);
    EXPECT_NEAR(imgs[1]->x, 103, 1e-3);
}

TEST_F(ParticlesTest, ClearDropsPendingBurstsAndRemovesEveryObject) {
    GroupPtr g = emitterWith(plain(), 2, 0, 0);
    lib.createParticleType("late", plain());
    // Still waiting when clear is called, so it shows whether pending emissions are dropped along
    // with living particles.
    lib.attach("em", "late", 5, 0, 500);
    int sounds = 0;
    lib.setEmitSound("em", [&] { ++sounds; });
    lib.start("em");
    ASSERT_EQ(g->numChildren(), 2u);
    std::weak_ptr<Image> img = images(g).at(0);

    lib.clear();
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_TRUE(g->isDestroyed());
    EXPECT_TRUE(img.expired() || img.lock()->isDestroyed());
    EXPECT_EQ(lib.emitterGroup("em"), nullptr);
    EXPECT_EQ(lib.particleType("t"), nullptr);
    EXPECT_FALSE(lib.start("em"));
    // Long enough to pass both the 500 ms delay and the 1000 ms life, so a leftover burst or
    // particle would show up in the checks below.
    lib.update(2000);
    EXPECT_EQ(lib.particleCount(), 0u);
    // Particles removed by clear are not reported as ended.
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(sounds, 1);
}

TEST_F(ParticlesTest, SameSeedGivesTheSameShow) {
    auto show = [](std::uint32_t seed) {
        // Each show has its own library, so the seed is the only thing that differs between runs.
        Particles p;
        p.setSeed(seed);
        GroupPtr g = p.createEmitter("em", 50, 50, 30);
        ParticleSettings s = plain();
        s.startVelocity = 40;
        s.velocityVariation = 40;
        s.directionVariation = 90;
        s.scaleVariation = 0.5f;
        s.opacityVariation = 0.5f;
        s.rotationVariation = 360;
        s.emissionShape = EmissionShape::Ring;
        s.emissionRadius = 20;
        s.followsEmitterDirection = false;
        p.createParticleType("a", s);
        s.emissionShape = EmissionShape::Line;
        p.createParticleType("b", s);
        p.attach("em", "a", 10);
        // The fourth argument is a duration: these ten are spread over 300 ms, so random draws
        // also happen during updates, not just in start.
        p.attach("em", "b", 10, 300);
        p.start("em");
        for (int i = 0; i < 30; ++i)
            p.update(16);
        std::vector<float> out;
        for (const auto& c : g->children())
            for (float v : {c->x, c->y, c->xScale, c->alpha, c->rotation})
                out.push_back(v);
        return out;
    };
    auto a = show(42);
    // Twenty particles with five values each. The 30 updates cover 480 ms, which is after the last
    // emission and before the first particle dies.
    EXPECT_EQ(a.size(), 100u);
    EXPECT_EQ(a, show(42));
    // Guards against the equality above passing merely because the seed has no effect.
    EXPECT_NE(a, show(43));
}

TEST_F(ParticlesTest, StartColourChangeAppliesToTheNextEmission) {
    GroupPtr g = emitterWith(plain(), 1);
    lib.start("em");
    const Color red{1, 0, 0, 1};
    ASSERT_TRUE(lib.setStartColor("t", red));
    EXPECT_EQ(lib.particleType("t")->startColor, red);
    // No time has passed, so the first particle is still there to show that a living particle
    // keeps the colour it was emitted with.
    lib.start("em");
    auto imgs = images(g);
    ASSERT_EQ(imgs.size(), 2u);
    EXPECT_EQ(imgs[0]->fill, Color{});
    EXPECT_EQ(imgs[1]->fill, red);
    EXPECT_FALSE(lib.setStartColor("nope", red));
}

TEST_F(ParticlesTest, LineShapeSpreadsAcrossTheEmittersDirection) {
    ParticleSettings s = plain();
    s.emissionShape = EmissionShape::Line;
    s.emissionRadius = 100;
    s.startVelocity = 50;
    GroupPtr g = emitterWith(s, 40);
    lib.start("em");
    float minX = 1e9, maxX = -1e9;
    // The emitter heads up, so the line runs along x and y stays at 200. The radius is the reach
    // to either side of the centre, which allows x from 0 to 200.
    for (const auto& img : images(g)) {
        EXPECT_FLOAT_EQ(img->y, 200);
        EXPECT_LE(std::fabs(img->x - 100), 100);
        minX = std::min(minX, img->x);
        maxX = std::max(maxX, img->x);
    }
    EXPECT_GT(maxX - minX, 100);  // not all in one place
    lib.update(1000);
    for (const auto& img : images(g))
        EXPECT_NEAR(img->y, 150, 1e-3);  // all went up
}

TEST_F(ParticlesTest, RingWithAStepPlacesParticlesEvenlyAndTheyMoveOutwards) {
    ParticleSettings s = plain();
    s.emissionShape = EmissionShape::Ring;
    s.emissionRadius = 30;
    // 30 particles at 12 degrees each make exactly one full turn, so the last one is also 12
    // degrees from the first.
    s.emissionStep = 12;
    s.startVelocity = 60;
    s.followsEmitterDirection = false;
    s.turnsAlongMotion = true;
    GroupPtr g = emitterWith(s, 30, 0, 0, 180);
    lib.start("em");
    auto imgs = images(g);
    ASSERT_EQ(imgs.size(), 30u);
    // Gives the angle as directions are counted here, clockwise from up; the y difference is
    // negated because y grows downwards. A particle straight to the right gives 90.
    auto angleOf = [](const std::shared_ptr<Image>& i) {
        return std::atan2(i->x - 100, -(i->y - 200)) * 180 / 3.14159265358979;
    };
    for (std::size_t i = 0; i < imgs.size(); ++i) {
        EXPECT_NEAR(std::hypot(imgs[i]->x - 100, imgs[i]->y - 200), 30, 1e-3);
        // The remainder folds differences across the half-turn jump of atan2: from 180 to -168 the
        // plain difference is -348, which becomes 12. The modulo closes the ring.
        double gap = std::remainder(angleOf(imgs[(i + 1) % 30]) - angleOf(imgs[i]), 360.0);
        EXPECT_NEAR(gap, 12, 1e-2);
        EXPECT_NEAR(std::remainder(imgs[i]->rotation - angleOf(imgs[i]), 360.0), 0, 1e-2);
    }
    // Half a second at 60 px/s adds 30 px to the starting radius of 30, which holds only if each
    // particle moves straight away from the centre.
    lib.update(500);
    for (const auto& img : imgs)
        EXPECT_NEAR(std::hypot(img->x - 100, img->y - 200), 60, 1e-3);
}

TEST_F(ParticlesTest, RingFollowingTheEmitterMovesInItsDirection) {
    ParticleSettings s = plain();
    s.emissionShape = EmissionShape::Ring;
    s.emissionRadius = 30;
    s.startVelocity = 100;
    s.facesEmitter = true;
    GroupPtr g = emitterWith(s, 8, 0, 0, 90);
    lib.start("em");
    auto imgs = images(g);
    std::vector<Point> before;
    for (const auto& img : imgs) {
        before.push_back({img->x, img->y});
        // Top side towards the emitter: the emitter lies along the rotation.
        float r = img->rotation * 3.14159265f / 180;
        // Walking 30 px along the picture's upward direction must reach the emitter. A particle to
        // its right, at (130, 200), has to be turned by 270: the sine is -1, which brings x back
        // to 100, and y stays 200.
        EXPECT_NEAR(img->x + 30 * std::sin(r), 100, 1e-2);
        EXPECT_NEAR(img->y - 30 * std::cos(r), 200, 1e-2);
    }
    // 100 ms at 100 px/s is 10 px to the right for every particle, wherever it sits on the ring.
    lib.update(100);
    for (std::size_t i = 0; i < imgs.size(); ++i) {
        EXPECT_NEAR(imgs[i]->x - before[i].x, 10, 1e-3);
        EXPECT_NEAR(imgs[i]->y - before[i].y, 0, 1e-3);
    }
}

TEST_F(ParticlesTest, ParticlesLeavingTheScreenEndWhenTheTypeSaysSo) {
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove);
        lib.clear();
        ended.clear();
        lib.setScreenBounds({0, 0, 120, 400});
        ParticleSettings s = plain();
        s.startVelocity = 100;
        // Far longer than the test runs, so only leaving the screen can end the particle.
        s.lifeTimeMs = 5000;
        s.removeOutsideScreen = remove;
        GroupPtr g = emitterWith(s, 1, 0, 0, 90);  // 16 px wide, starts at x 100
        lib.start("em");
        lib.update(200);  // left edge at 112: partly on screen
        EXPECT_EQ(g->numChildren(), 1u);
        lib.update(100);  // left edge at 122: wholly outside
        EXPECT_EQ(g->numChildren(), remove ? 0u : 1u);
        ASSERT_EQ(ended.size(), remove ? 1u : 0u);
        if (remove) {
            // The reported position is the picture's centre: 300 ms at 100 px/s from x 100.
            EXPECT_NEAR(ended[0].x, 130, 1e-3);
        }
    }
}

TEST_F(ParticlesTest, EndListenerDrivesAChainOfEmitters) {
    // A rocket ending moves a second emitter to it and starts it.
    ParticleSettings rocket = plain();
    rocket.startVelocity = 100;
    rocket.lifeTimeMs = 500;
    GroupPtr launcher = emitterWith(rocket, 1);
    GroupPtr burst = lib.createEmitter("burst", 0, 0, 180);
    layer->insert(burst);
    lib.createParticleType("spark", plain());
    lib.attach("burst", "spark", 6);
    lib.attach("burst", "spark", 3, 0, 250);
    int launches = 0;
    lib.setEmitSound("em", [&] { ++launches; });
    // Runs from inside update, so the library has to accept calls that move and start another
    // emitter at that moment. The position is set first because particles take it when they are
    // emitted.
    lib.setEndListener("em", [&](float x, float y, float) {
        lib.setEmitterPosition("burst", x, y);
        lib.start("burst");
    });
    lib.start("em");
    EXPECT_EQ(launches, 1);
    run(500, 50);
    EXPECT_EQ(launcher->numChildren(), 0u);
    // The rocket flies up for 500 ms at 100 px/s, ending at (100, 150) on the last step, and the
    // undelayed burst is already there when that update returns.
    ASSERT_EQ(burst->numChildren(), 6u);
    for (const auto& img : images(burst)) {
        EXPECT_NEAR(img->x, 100, 1e-3);
        EXPECT_NEAR(img->y, 150, 1e-3);
    }
    // The second attachment's delay counts from the start made by the listener. The first six
    // sparks live for 1000 ms, so they are still counted with the three new ones.
    run(250, 50);
    EXPECT_EQ(burst->numChildren(), 9u);
}

TEST_F(ParticlesTest, ListenerMayClearEverythingWhileParticlesEnd) {
    GroupPtr g = emitterWith(plain(), 3);
    int calls = 0;
    // All three particles end in the same update, so clear is called while the library still has
    // two ends to deal with; those must not be reported.
    lib.setEndListener("em", [&](float, float, float) {
        ++calls;
        lib.clear();
    });
    lib.start("em");
    lib.update(1000);
    EXPECT_EQ(calls, 1);  // the emitter is gone after the first
    EXPECT_EQ(layer->numChildren(), 0u);
    // Checks that the library can still be updated after being cleared from within its own
    // callback.
    lib.update(1000);
}

TEST_F(ParticlesTest, ParticlesCanGoIntoAGivenLayer) {
    GroupPtr other = Group::create();
    // With a layer passed as the last argument, particles become children of that layer and the
    // emitter's own group stays empty.
    GroupPtr g = lib.createEmitter("em", 10, 20, 0, other);
    lib.createParticleType("t", plain());
    lib.attach("em", "t", 2);
    lib.start("em");
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_EQ(other->numChildren(), 2u);
    other->removeSelf();  // the layer went away: nothing more is emitted, nothing breaks
    lib.start("em");
    lib.update(2000);
    EXPECT_EQ(lib.particleCount(), 0u);
}

TEST_F(ParticlesTest, MovingTheEmitterLeavesLivingParticlesWhereTheyAre) {
    GroupPtr g = emitterWith(plain(), 1);
    lib.start("em");
    // A particle takes the emitter's position when it is emitted and is not tied to it afterwards.
    ASSERT_TRUE(lib.setEmitterPosition("em", 300, 40));
    lib.start("em");
    auto imgs = images(g);
    ASSERT_EQ(imgs.size(), 2u);
    EXPECT_FLOAT_EQ(imgs[0]->x, 100);
    EXPECT_FLOAT_EQ(imgs[1]->x, 300);
    EXPECT_FLOAT_EQ(imgs[1]->y, 40);
}

TEST_F(ParticlesTest, ReusingAnEmitterNameReplacesIt) {
    GroupPtr g = emitterWith(plain(), 2, 0, 0);
    lib.attach("em", "t", 2, 0, 300);
    lib.start("em");
    // The new emitter starts with no attachments, so nothing is emitted under this name until
    // something is attached again.
    GroupPtr fresh = lib.createEmitter("em", 0, 0, 0);
    EXPECT_TRUE(g->isDestroyed());
    EXPECT_EQ(lib.particleCount(), 0u);
    EXPECT_EQ(lib.emitterGroup("em"), fresh);
    lib.update(1000);  // the old pending emission went with the old emitter
    EXPECT_EQ(lib.particleCount(), 0u);
    EXPECT_TRUE(ended.empty());
}

TEST_F(ParticlesTest, BadInputIsRefusedAndChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    emitterWith(plain(), 1);
    struct TypeCase {
        const char* reason;  // as logged
        // A plain function pointer accepts only lambdas without captures, so the case that needs a
        // NaN makes its own.
        void (*spoil)(ParticleSettings&);
    };
    const TypeCase types[] = {
        {"no image", [](ParticleSettings& s) { s.image.clear(); }},
        {"life time is negative", [](ParticleSettings& s) { s.lifeTimeMs = -1; }},
        {"image size is negative", [](ParticleSettings& s) { s.imageWidth = -4; }},
        {"shape is unknown",
         [](ParticleSettings& s) { s.emissionShape = static_cast<EmissionShape>(7); }},
        {"not a number",
         [](ParticleSettings& s) { s.startVelocity = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& c : types) {
        SCOPED_TRACE(c.reason);
        ParticleSettings s = plain();
        // Differs from the 1000 of the stored type, so settings that were taken over in spite of
        // the refusal would be noticed.
        s.lifeTimeMs = 1234;
        c.spoil(s);
        logged.clear();
        EXPECT_FALSE(lib.createParticleType("t", s));
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find(c.reason), std::string::npos) << logged.back();
        EXPECT_EQ(lib.particleType("t")->lifeTimeMs, 1000);  // the old type is kept
    }
    EXPECT_FALSE(lib.attach("nope", "t", 1));
    EXPECT_FALSE(lib.attach("em", "nope", 1));
    // Count, duration and delay are spoiled one at a time, followed by a duration that is not a
    // number.
    EXPECT_FALSE(lib.attach("em", "t", -1));
    EXPECT_FALSE(lib.attach("em", "t", 1, -5));
    EXPECT_FALSE(lib.attach("em", "t", 1, 0, -5));
    EXPECT_FALSE(lib.attach("em", "t", 1, nan));
    EXPECT_FALSE(lib.start("nope"));
    EXPECT_FALSE(lib.setEmitterPosition("nope", 1, 1));
    EXPECT_FALSE(lib.setEmitterPosition("em", nan, 1));
    EXPECT_FALSE(lib.setEmitSound("nope", [] {}));
    EXPECT_FALSE(lib.setEndListener("nope", nullptr));
    EXPECT_EQ(lib.createEmitter("bad", nan, 0, 0), nullptr);

    lib.start("em");
    // Had a refused call left an attachment behind, its particles would be counted here too.
    EXPECT_EQ(lib.particleCount(), 1u);  // only the one good attachment
    // Steps that are negative, infinite or not a number must be ignored altogether: an infinite
    // one would otherwise use up the particle's life and report an end.
    for (double dt : {-100.0, double(nan), std::numeric_limits<double>::infinity()})
        lib.update(dt);
    EXPECT_EQ(lib.particleCount(), 1u);
    EXPECT_TRUE(ended.empty());
}

}  // namespace
}  // namespace engine
