/*
 * Runs timed changes on display objects and on a plain record, and compares their fields with
 * values worked out from the easing curves. The curve checks are pure arithmetic, while the others
 * use the fixture's manual clock, where a tween advances only when a frame is stepped. They start
 * a tween, step part of its time, compare, then step to the end and look at the final values and
 * the completion callback. The effects are checked the same way through scale, alpha, rotation and
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "KitFixture.h"
#include "ZirvoUtils/Easing.h"
#include "ZirvoUtils/Effect.h"

using zirvo::Easing;
using zirvo::EasingParams;
using zirvo::Effect;

namespace {

// A plain record with a few numeric fields.
class Record : public zirvo::EasingTarget {
  public:
    // An empty result tells the easing that the record lacks the field. The value is wrapped in an
    // optional by hand because nullopt and a double have no common type for the conditional.
    std::optional<double> getField(const std::string& n) const override {
        auto it = fields.find(n);
        return it == fields.end() ? std::nullopt : std::optional<double>(it->second);
    }
    // Writing creates a key that was not there. A field the easing should have skipped would
    // therefore show up in the map.
    void setField(const std::string& n, double v) override { fields[n] = v; }
    std::map<std::string, double> fields;
};

}  // namespace

// The arguments are elapsed time, duration, start value and change. The last is a difference and
// not an end value, so 10 and 20 run from 10 to 30.
TEST(EasingCurves, EveryNameGivesItsCurve) {
    const std::pair<const char*, engine::EasingFunction> curves[] = {
        {"linear", Easing::linear},         {"inQuad", Easing::inQuad},
        {"outQuad", Easing::outQuad},       {"inOutQuad", Easing::inOutQuad},
        {"inCubic", Easing::inCubic},       {"outCubic", Easing::outCubic},
        {"inOutCubic", Easing::inOutCubic}, {"inQuart", Easing::inQuart},
        {"outQuart", Easing::outQuart},     {"inOutQuart", Easing::inOutQuart},
        {"inQuint", Easing::inQuint},       {"outQuint", Easing::outQuint},
        {"inOutQuint", Easing::inOutQuint}, {"inSine", Easing::inSine},
        {"outSine", Easing::outSine},       {"inOutSine", Easing::inOutSine},
        {"inExpo", Easing::inExpo},         {"outExpo", Easing::outExpo},
        {"inOutExpo", Easing::inOutExpo},   {"inCirc", Easing::inCirc},
        {"outCirc", Easing::outCirc},       {"inOutCirc", Easing::inOutCirc},
    };
    for (const auto& [name, fn] : curves) {
        SCOPED_TRACE(name);
        auto byName = Easing::curve(name);
        ASSERT_TRUE(byName);
        for (double t : {0.0, 13.0, 50.0, 77.0, 100.0})
            EXPECT_DOUBLE_EQ(byName(t, 100, 10, 20), fn(t, 100, 10, 20));
        // The tolerance leaves room for exponential curves that stop just short. outExpo at full
        // time gives 10 + 20 * (1 - 1/1024), about 29.98.
        EXPECT_NEAR(fn(0, 100, 10, 20), 10, 0.03);
        EXPECT_NEAR(fn(100, 100, 10, 20), 30, 0.03);
    }
    // A few values from the formulas themselves.
    EXPECT_DOUBLE_EQ(Easing::outQuad(25, 100, 10, 20), 18.75);
    // The first half follows 4 * p^3, so p = 0.25 gives 0.0625 of the 20, or 1.25.
    EXPECT_DOUBLE_EQ(Easing::inOutCubic(25, 100, 10, 20), 11.25);
    EXPECT_NEAR(Easing::outExpo(50, 100, 10, 20), 29.375, 1e-9);
    EXPECT_NEAR(Easing::inSine(50, 100, 10, 20), 15.857864376, 1e-6);
    // An unknown name gives an empty function, so a caller has to check the result before calling
    // it.
    EXPECT_FALSE(Easing::curve("outBounce"));
}

TEST_F(KitTest, EasingStepsEveryFrameAndEndsExactlyOnTheTarget) {
    auto o = engine::Rect::create(10, 10);
    scene().insert(o);
    std::vector<double> updates;
    int completed = 0;
    const auto id = Easing::to(o, {.values = {{"x", 100}, {"alpha", 0.5}},
                                   .time = 100,
                                   .transition = Easing::outExpo,
                                   .onUpdate =
                                       [&](const zirvo::EasingValues& v) {
                                           updates.push_back(v.at("x"));
                                           // One update carries the whole set of values, here x
                                           // and alpha together.
                                           EXPECT_EQ(v.size(), 2u);
                                       },
                                   .onComplete = [&] { ++completed; }});
    EXPECT_NE(id, 0u);
    EXPECT_EQ(o->x, 0);  // nothing at the call
    h->step(50);
    // About 96.9 of the 100 at half time.
    EXPECT_NEAR(o->x, Easing::outExpo(50, 100, 0, 100), 1e-4);
    // At 99 ms the tween is still running. The next millisecond ends it and writes the target
    // values themselves rather than the curve's result.
    h->step(49);
    EXPECT_TRUE(Easing::isActive(id));
    h->step(1);
    EXPECT_EQ(o->x, 100);  // exactly, though outExpo never gets there
    EXPECT_FLOAT_EQ(o->alpha, 0.5f);
    // The two updates came at 50 and 99 ms; the frame that ends the tween reports through
    // onComplete alone.
    EXPECT_EQ(updates.size(), 2u);  // no update for the last step
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Easing::isActive(id));
    // A further frame shows that completion is reported once.
    h->step(50);
    EXPECT_EQ(completed, 1);
}

// Even a duration of 0 waits for a frame, so the caller's code after the call still sees the old
// value. That first frame is also the last, hence no onUpdate.
TEST_F(KitTest, EasingWithNoTimeEndsAtTheFirstFrameWithoutAnUpdate) {
    auto rec = std::make_shared<Record>();
    rec->fields = {{"rx", 40}, {"ry", 5}};
    bool updated = false, completed = false;
    Easing::to(rec, {.values = {{"rx", 0}, {"missing", 9}},
                     .time = 0,
                     .onUpdate = [&](const zirvo::EasingValues&) { updated = true; },
                     .onComplete = [&] { completed = true; }});
    EXPECT_EQ(rec->fields["rx"], 40);
    h->step(16);
    EXPECT_EQ(rec->fields["rx"], 0);
    EXPECT_EQ(rec->fields["ry"], 5);
    EXPECT_EQ(rec->fields.count("missing"), 0u);  // only the fields the record has
    EXPECT_TRUE(completed);
    EXPECT_FALSE(updated);
}

TEST_F(KitTest, EasingFromJumpsAndComesBack) {
    auto o = engine::Rect::create(10, 10);
    scene().insert(o);
    EasingParams p{.values = {{"y", 100}}, .time = 100};
    // Swaps values with the record it is given: the object jumps to 100 at once and p receives the
    // old 0 as the value to return to. Passing p again would therefore mean something else.
    Easing::from(o, p);
    EXPECT_EQ(o->y, 100);
    EXPECT_EQ(p.values.at("y"), 0);  // the caller's record holds the old value
    h->step(50);
    EXPECT_NEAR(o->y, 50, 1e-4);
    h->step(50);
    EXPECT_EQ(o->y, 0);
}

TEST_F(KitTest, EasingIdsAreUniqueAndACancelStopsOnlyItsOwnTween) {
    auto a = engine::Rect::create(10, 10), b = engine::Rect::create(10, 10);
    scene().insert(a);
    scene().insert(b);
    bool aDone = false, bDone = false;
    // Started in the same millisecond.
    const auto ia =
        Easing::to(a, {.values = {{"x", 100}}, .time = 100, .onComplete = [&] { aDone = true; }});
    const auto ib =
        Easing::to(b, {.values = {{"x", 100}}, .time = 100, .onComplete = [&] { bDone = true; }});
    // Both tweens start at the same clock time, so the time alone cannot serve as an id.
    EXPECT_NE(ia, ib);
    h->step(40);
    // A cancel leaves the object where the last frame put it and does not call onComplete. The
    // tween on b, started alongside, runs to its end.
    Easing::cancel(ia);
    const float stopped = a->x;
    EXPECT_GT(stopped, 0);
    h->step(100);
    EXPECT_EQ(a->x, stopped);
    EXPECT_FALSE(aDone);
    EXPECT_EQ(b->x, 100);
    EXPECT_TRUE(bDone);

    // A finished id does nothing to a later tween.
    const auto ic = Easing::to(b, {.values = {{"x", 0}}, .time = 100});
    EXPECT_NE(ic, ib);
    // ib belongs to the finished tween on the same object. Cancelling it must not touch ic, which
    // then brings x back to 0.
    Easing::cancel(ib);
    h->step(100);
    EXPECT_EQ(b->x, 0);

    // A target that is removed ends its tween without a word.
    bool removedDone = false;
    const auto id = Easing::to(
        a, {.values = {{"x", 0}}, .time = 100, .onComplete = [&] { removedDone = true; }});
    // Removal ends the tween at a later frame without onComplete, so code that waits for the
    // callback would wait in vain.
    a->removeSelf();
    h->step(200);
    EXPECT_FALSE(removedDone);
    EXPECT_FALSE(Easing::isActive(id));
}

TEST_F(KitTest, EasingDebugLogsItsSteps) {
    // Drops what was logged before this point, since the whole list is compared below.
    logs.clear();
    auto rec = std::make_shared<Record>();
    rec->fields = {{"v", 0}};
    const auto id = Easing::to(rec, {.values = {{"v", 10}}, .time = 100}, /*debug=*/true);
    h->step(50);
    h->step(50);
    const std::string n = std::to_string(id);
    // The closing frame logs its time and value like the others, although such a frame calls no
    // onUpdate.
    EXPECT_EQ(logs, (std::vector<std::string>{"Easing to target: id=" + n + " {time=100, v=10}",
                                              "running time=50/100", "set property:v=5",
                                              "running time=100/100", "set property:v=10",
                                              "easing id =" + n + " is completed"}));
}

// Three tweens run side by side on one object because they change different fields. At half time
// the zoom is at 1.5, outQuad has covered 0.75 of the fade for an alpha of 0.4375, and inQuad has
// turned a quarter of 90 degrees.
TEST_F(KitTest, EffectsZoomFadeAndTurn) {
    auto o = engine::Rect::create(10, 10);
    scene().insert(o);
    int done = 0;
    Effect::zoom(o, 2, 100, [&] { ++done; });
    Effect::fade(
        o, 0.25f, 100, [&] { ++done; }, engine::easing::outQuad);
    Effect::rotate(o, 90, 100, [&] { ++done; });
    h->step(50);
    EXPECT_FLOAT_EQ(o->xScale, 1.5f);
    EXPECT_FLOAT_EQ(o->yScale, 1.5f);
    EXPECT_FLOAT_EQ(o->alpha, 1 - 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(o->rotation, 22.5f);  // inQuad
    h->step(50);
    EXPECT_EQ(done, 3);
    EXPECT_FLOAT_EQ(o->xScale, 2);
    EXPECT_FLOAT_EQ(o->alpha, 0.25f);
    EXPECT_FLOAT_EQ(o->rotation, 90);
}

TEST_F(KitTest, PopInZoomsKeepTheirBaseScaleAndTheMirror) {
    // zoomInAppear on a mirrored object: the sign holds through the pop.
    auto mirrored = engine::Rect::create(10, 10);
    mirrored->xScale = -2;
    scene().insert(mirrored);
    bool appeared = false;
    Effect::zoomInAppear(mirrored, 100, [&] { appeared = true; });
    // The pop starts at a tenth of full size, and the minus sign comes from the object's own
    // mirrored scale.
    EXPECT_FLOAT_EQ(mirrored->xScale, -0.1f);
    float largest = 0;
    // Twelve frames of 10 ms go a little past the 100 ms. The small steps let the loop catch the
    // peak and check the sign on the way.
    for (int i = 0; i < 12; ++i) {
        h->step(10);
        EXPECT_LT(mirrored->xScale, 0);
        largest = std::max(largest, std::fabs(mirrored->xScale));
    }
    EXPECT_TRUE(appeared);
    EXPECT_FLOAT_EQ(mirrored->xScale, -2);
    EXPECT_FLOAT_EQ(mirrored->yScale, 1);
    // The peak overshoots the base scale by a fifth: 2 * 1.2 = 2.4.
    EXPECT_FLOAT_EQ(largest, 2.4f);

    // elasticZoom called again mid-way restarts from 0.1 and returns to the
    // scale of its first run, not the momentary one.
    auto o = engine::Rect::create(10, 10);
    o->xScale = o->yScale = 3;
    scene().insert(o);
    int done = 0;
    EXPECT_TRUE(Effect::elasticZoom(o, 100, [&] { ++done; }));
    h->step(150);
    // The restart proves something only if the scale is away from 3 at this moment, so the test
    // stops here otherwise.
    ASSERT_NE(o->xScale, 3);
    Effect::elasticZoom(o, 100, [&] { ++done; });
    EXPECT_FLOAT_EQ(o->xScale, 0.1f);
    // Each step is 1 ms longer than a stage of the effect, so the stage is surely over when the
    // scale is read.
    h->step(101);
    EXPECT_FLOAT_EQ(o->xScale, 3 * 1.2f);  // the first overshoot (small object: 0.2)
    for (int i = 0; i < 3; ++i)
        h->step(101);
    EXPECT_FLOAT_EQ(o->xScale, 3);
    // Nothing is remembered once the run is over.
    EXPECT_FALSE(Effect::currentEffect(*o));
    h->step(500);
    EXPECT_EQ(done, 1);  // the interrupted run never completes
}

TEST_F(KitTest, ShakeJumpsAroundAndComesBack) {
    auto o = engine::Rect::create(10, 10);
    o->x = 300;
    o->y = 200;
    scene().insert(o);
    bool done = false;
    // Four moves of 50 ms each: three jumps to random offsets of 5 to 10 units on each axis, then
    // the way back to the start.
    Effect::shake(
        o, 4, 50, [&] { done = true; }, 5, 10);
    std::vector<std::pair<int, int>> quadrants;
    for (int step = 0; step < 4; ++step) {
        h->step(51);
        const float dx = o->x - 300, dy = o->y - 200;
        if (step < 3) {
            EXPECT_GE(std::fabs(dx), 5);
            EXPECT_LE(std::fabs(dx), 10);
            EXPECT_GE(std::fabs(dy), 5);
            EXPECT_LE(std::fabs(dy), 10);
            // The signs of dx and dy name the quadrant of the jump. Neighbouring jumps must differ
            // in it, so the object visibly moves each time. One entry is added per jump, which
            // keeps the list in line with step.
            quadrants.emplace_back(dx > 0, dy > 0);
            if (step > 0) {
                EXPECT_NE(quadrants[step], quadrants[step - 1]);
            }
        }
    }
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->x, 300);
    EXPECT_FLOAT_EQ(o->y, 200);

    // A count below 1 is just the way back.
    done = false;
    Effect::shake(o, 0, 50, [&] { done = true; });
    h->step(51);
    EXPECT_TRUE(done);
}
