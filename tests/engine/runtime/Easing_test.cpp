/*
 * Checks the easing curves against a table of known values and looks each one up by name. One loop
 * calls a curve at four points of the same movement, then outside its time range and with no
 * duration. A new curve needs a row here, with the name under which the lookup returns that very
 * function.
 */
#include "engine/runtime/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The quarter value is there because every inOut curve gives 20 at the half. For inQuad it is 10 +
// 20 * 0.25 * 0.25 = 11.25.
struct CurveCase {
    const char* name;
    EasingFunction fn;
    double atStart, atHalf, atEnd, atQuarter;
};

// Start 10, change 20, duration 100: values at t = 0, 50, 100 and 25.
const CurveCase kCurves[] = {
    {"linear", easing::linear, 10, 20, 30, 15},
    {"inQuad", easing::inQuad, 10, 15, 30, 11.25},
    {"outQuad", easing::outQuad, 10, 25, 30, 18.75},
    {"inOutQuad", easing::inOutQuad, 10, 20, 30, 12.5},
    {"inCubic", easing::inCubic, 10, 12.5, 30, 10.3125},
    {"outCubic", easing::outCubic, 10, 27.5, 30, 21.5625},
    {"inOutCubic", easing::inOutCubic, 10, 20, 30, 11.25},
    {"inQuart", easing::inQuart, 10, 11.25, 30, 10.078125},
    {"outQuart", easing::outQuart, 10, 28.75, 30, 23.671875},
    {"inOutQuart", easing::inOutQuart, 10, 20, 30, 10.625},
    {"inQuint", easing::inQuint, 10, 10.625, 30, 10.01953125},
    {"outQuint", easing::outQuint, 10, 29.375, 30, 25.25390625},
    {"inOutQuint", easing::inOutQuint, 10, 20, 30, 10.3125},
    {"inSine", easing::inSine, 10, 15.8578644, 30, 11.5224093},
    {"outSine", easing::outSine, 10, 24.1421356, 30, 17.6536686},
    {"inOutSine", easing::inOutSine, 10, 20, 30, 12.9289322},
    // The exponential curves never quite reach their ends.
    {"inExpo", easing::inExpo, 10.01953125, 10.625, 30, 10.1104854},
    {"outExpo", easing::outExpo, 10, 29.375, 29.98046875, 26.4644661},
    {"inOutExpo", easing::inOutExpo, 10.009765625, 20, 29.990234375, 10.3125},
    {"inCirc", easing::inCirc, 10, 12.6794919, 30, 10.6350833},
    {"outCirc", easing::outCirc, 10, 27.3205081, 30, 23.2287566},
    {"inOutCirc", easing::inOutCirc, 10, 20, 30, 11.339746},
};

TEST(Easing, EveryCurveAtStartHalfEndAndInside) {
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.name);
        // The arguments are elapsed time, duration, start value and change, so the end value is 10
        // + 20 = 30.
        EXPECT_NEAR(c.fn(0, 100, 10, 20), c.atStart, 1e-6);
        EXPECT_NEAR(c.fn(50, 100, 10, 20), c.atHalf, 1e-6);
        EXPECT_NEAR(c.fn(100, 100, 10, 20), c.atEnd, 1e-6);
        EXPECT_NEAR(c.fn(25, 100, 10, 20), c.atQuarter, 1e-6);
        EXPECT_EQ(easingByName(c.name), c.fn);
        // Outside [0, d] and for a zero duration a curve stays finite.
        EXPECT_NEAR(c.fn(150, 100, 10, 20), c.atEnd, 1e-6);
        // Time is held to the range, so the result is the curve's own end point: outExpo at 150
        // gives 29.98046875, not 30.
        EXPECT_NEAR(c.fn(-5, 100, 10, 20), c.atStart, 1e-6);
        // Dividing 0 by 0 would give a NaN, so a zero duration has to count as finished.
        EXPECT_NEAR(c.fn(0, 0, 10, 20), c.atEnd, 1e-6);
    }
    EXPECT_EQ(easingByName("outBounce"), nullptr);
    EXPECT_EQ(easingByName(""), nullptr);
}

}  // namespace
