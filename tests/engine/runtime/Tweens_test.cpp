/*
 * Tests tweens that move display object properties whenever update is called after a step of the
 * manual clock. The fixture supplies one box, a log for the callbacks and a helper that steps the
 * clock before updating. The cases cover timing and exact end values, then how a tween ends by
 * cancelling, by losing its target or from inside another tween's callback. Without an easing the
 * movement is linear, which is why a value at half time is the midpoint.
 */
#include "engine/runtime/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class TweensTest : public ::testing::Test {
  protected:
    // This has to come before the tweens, which are built with it.
    ManualClock clock;
    Tweens tweens{clock};
    std::shared_ptr<Rect> box = Rect::create(10, 10);
    std::vector<std::string> log;

    std::function<void()> note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    void advance(double ms) {
        clock.step(ms);
        tweens.update();
    }
};

TEST_F(TweensTest, DelayThenStartValuesThenExactEnd) {
    auto h = tweens.to(box, {.x = 100,
                             .time = 100,
                             .delay = 50,
                             .onStart = note("start"),
                             .onComplete = note("complete")});
    advance(25);
    EXPECT_EQ(box->x, 0);
    EXPECT_TRUE(log.empty());
    box->x = 20;  // start values are read when the delay is over
    advance(25);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // The delay ended at 50 ms, so 100 ms is half of the movement: 20 + (100 - 20) / 2 = 60.
    advance(50);
    EXPECT_FLOAT_EQ(box->x, 60);
    advance(50);
    EXPECT_FLOAT_EQ(box->x, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
    EXPECT_FALSE(tweens.isActive(h));
    advance(100);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweensTest, LastStepIsExactEvenForCurvesThatFallShort) {
    // At full time this curve has covered only 1 - 1/1024 of the change, so the last step must
    // write the target itself and not the curve's result.
    tweens.to(box, {.alpha = 0.25, .time = 100, .easing = easing::outExpo});
    advance(99);
    EXPECT_NE(box->alpha, 0.25f);
    advance(1);
    EXPECT_EQ(box->alpha, 0.25f);
}

TEST_F(TweensTest, EveryPropertyReachesItsEnd) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop set a different parameter in each case, while get
        // reads the matching property back.
        std::optional<double> TweenParams::*param;
        float (*get)(const DisplayObject&);
    };
    const Case cases[] = {
        {"x", &TweenParams::x, [](const DisplayObject& o) { return o.x; }},
        {"y", &TweenParams::y, [](const DisplayObject& o) { return o.y; }},
        {"xScale", &TweenParams::xScale, [](const DisplayObject& o) { return o.xScale; }},
        {"yScale", &TweenParams::yScale, [](const DisplayObject& o) { return o.yScale; }},
        {"rotation", &TweenParams::rotation, [](const DisplayObject& o) { return o.rotation; }},
        {"alpha", &TweenParams::alpha, [](const DisplayObject& o) { return o.alpha; }},
        {"width", &TweenParams::width, [](const DisplayObject& o) { return o.width(); }},
        {"height", &TweenParams::height, [](const DisplayObject& o) { return o.height(); }},
        {"maskX", &TweenParams::maskX, [](const DisplayObject& o) { return o.maskX; }},
        {"maskY", &TweenParams::maskY, [](const DisplayObject& o) { return o.maskY; }},
        {"maskScaleX", &TweenParams::maskScaleX,
         [](const DisplayObject& o) { return o.maskScaleX; }},
        {"maskScaleY", &TweenParams::maskScaleY,
         [](const DisplayObject& o) { return o.maskScaleY; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Rect::create(10, 10);
        const float before = c.get(*r);
        TweenParams p;
        // The target is relative because the properties start from different values. For alpha it
        // lies above 1, so the tween must pass values on without clamping them.
        p.*c.param = before + 8;
        p.time = 100;
        tweens.to(r, p);
        advance(50);
        EXPECT_FLOAT_EQ(c.get(*r), before + 4);
        advance(50);
        EXPECT_FLOAT_EQ(c.get(*r), before + 8);
    }
}

TEST_F(TweensTest, CustomPropertyThroughGetterAndSetter) {
    // The wipe has to exist before the tween starts, because the getter and setter below reach
    // through it without a check.
    box->radialWipe = RadialWipe{0};
    // Getter, setter and target value; with a start of 0 and a time of 200, a quarter of the way
    // is reached at 50 ms.
    TweenProperty progress{
        [](DisplayObject& o) { return static_cast<FilledObject&>(o).radialWipe->progress; },
        [](DisplayObject& o, double v) {
            static_cast<FilledObject&>(o).radialWipe->progress = static_cast<float>(v);
        },
        1};
    tweens.to(box, {.properties = {progress}, .time = 200});
    advance(50);
    EXPECT_FLOAT_EQ(box->radialWipe->progress, 0.25f);
    advance(150);
    EXPECT_FLOAT_EQ(box->radialWipe->progress, 1);
}

TEST_F(TweensTest, FromJumpsToTheGivenValuesAndReturns) {
    box->y = 0;
    box->alpha = 1;
    tweens.from(box, {.y = 100, .alpha = 0, .time = 100, .onComplete = note("complete")});
    // The jump happens inside the call, before any update, so the given values do not wait for the
    // next frame. The values held at the call become the targets.
    EXPECT_EQ(box->y, 100);
    EXPECT_EQ(box->alpha, 0);
    advance(50);
    EXPECT_FLOAT_EQ(box->y, 50);
    EXPECT_FLOAT_EQ(box->alpha, 0.5f);
    advance(50);
    EXPECT_EQ(box->y, 0);
    EXPECT_EQ(box->alpha, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
}

TEST_F(TweensTest, CancelStopsWhereItIsAndNeverCompletes) {
    auto a = tweens.to(box, {.x = 100, .time = 100, .onComplete = note("a")});
    auto b = tweens.to(box, {.y = 100, .time = 100, .onComplete = note("b")});
    auto other = Rect::create(1, 1);
    auto c = tweens.to(other, {.x = 100, .time = 100, .onComplete = note("c")});
    advance(50);
    // True means that something was stopped; a second cancel and an empty handle both report
    // false.
    EXPECT_TRUE(tweens.cancel(a));
    EXPECT_FALSE(tweens.cancel(a));
    EXPECT_FALSE(tweens.cancel({}));
    // Only tweens on this object are stopped, so the one on other still runs to its callback.
    EXPECT_EQ(tweens.cancelAll(*box), 1u);  // b; a is already gone
    advance(100);
    EXPECT_FLOAT_EQ(box->x, 50);
    EXPECT_FLOAT_EQ(box->y, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(tweens.cancel(c));  // finished
    EXPECT_FALSE(tweens.isActive(b));
}

TEST_F(TweensTest, GoneOrDestroyedTargetEndsSilently) {
    auto parent = Group::create();
    parent->insert(box);
    auto destroyed = tweens.to(box, {.x = 100, .time = 100, .onComplete = note("destroyed")});
    auto loose = Rect::create(1, 1);
    auto released = tweens.to(loose, {.x = 100, .time = 100, .onComplete = note("released")});
    advance(50);
    // The test still holds the box, so its tween has to end because the object is destroyed, not
    // because the pointer is gone.
    box->removeSelf();
    // This is the last reference outside the tween. If the tween kept its target alive, released
    // would still complete and show up in the log.
    loose.reset();
    advance(100);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(box->x, 50);
    EXPECT_FALSE(tweens.isActive(destroyed));
    EXPECT_FALSE(tweens.isActive(released));
    EXPECT_FALSE(tweens.to(nullptr, {.x = 1}));
}

TEST_F(TweensTest, ZeroTimeCompletesOnTheNextUpdate) {
    tweens.to(box, {.x = 40, .time = 0, .onComplete = note("complete")});
    // Even with no duration the call itself leaves the target alone; the value and the callback
    // come with the next update, though no time passes.
    EXPECT_EQ(box->x, 0);
    advance(0);
    EXPECT_EQ(box->x, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
}

TEST_F(TweensTest, OnCompleteMayStartAndCancelTweens) {
    // Started first, so it is moved to 50 in the same update before the other tween completes and
    // cancels it. That is why y ends at 50 and not at 0.
    TweenHandle victim = tweens.to(box, {.y = 100, .time = 200, .onComplete = note("victim")});
    tweens.to(box, {.x = 10, .time = 100, .onComplete = [&] {
                        log.push_back("first");
                        tweens.cancel(victim);
                        // A chained tween waits for the next update.
                        tweens.to(box, {.x = 30, .time = 0, .onComplete = note("second")});
                    }});
    advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(box->x, 10);
    advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(box->x, 30);
    advance(200);
    EXPECT_FLOAT_EQ(box->y, 50);
}

}  // namespace
