/*
 * Computes eased values from elapsed time, without keeping any state. The curves read t and d
 * through progress(), directly or by way of halves(), so clamping and the zero-duration case are
 * settled in one place. They shape that fraction, scale it by c and shift it by b. easingByName()
 * turns a name into a function pointer, which Tweens stores and calls on each step.
 */
#include "engine/runtime/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace easing {

namespace {

constexpr double kPi = std::numbers::pi;

// Fraction of the duration passed, in [0, 1]; 1 for a duration of 0.
double progress(double t, double d) {
    // Written as a negated test so that a NaN duration also counts as over, and the division below
    // never sees 0.
    if (!(d > 0)) return 1;
    return std::clamp(t, 0.0, d) / d;
}

// Half-durations passed for the in-out curves, in [0, 2].
double halves(double t, double d) {
    // The in-out curves switch formula at 1, the midpoint, where both of their branches must give
    // b + c / 2 or the motion would jump.
    return 2 * progress(t, d);
}

}  // namespace

double linear(double t, double d, double b, double c) {
    return c * progress(t, d) + b;
}

double inQuad(double t, double d, double b, double c) {
    double p = progress(t, d);
    return c * p * p + b;
}

double outQuad(double t, double d, double b, double c) {
    double p = progress(t, d);
    // With b = 0 and c = 100, halfway gives -100 * 0.5 * (0.5 - 2) = 75.
    return -c * p * (p - 2) + b;
}

double inOutQuad(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return c / 2 * s * s + b;
    // Restarts the count at the midpoint: s = 1.5 gives r = 0.5, and with b = 0, c = 100 the value
    // is -50 * (0.5 * -1.5 - 1) = 87.5.
    double r = s - 1;
    return -c / 2 * (r * (r - 2) - 1) + b;
}

double inCubic(double t, double d, double b, double c) {
    double p = progress(t, d);
    return c * p * p * p + b;
}

double outCubic(double t, double d, double b, double c) {
    // q runs from -1 to 0, so the power term fades out and the curve ends at exactly b + c.
    // Halfway, q = -0.5 and the factor is 1 - 0.125 = 0.875.
    double q = progress(t, d) - 1;
    return c * (q * q * q + 1) + b;
}

double inOutCubic(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return c / 2 * s * s * s + b;
    // r runs from -1 at the midpoint to 0 at the end. For s = 1.5, b = 0, c = 100: 50 * (-0.125 +
    // 2) = 93.75.
    double r = s - 2;
    return c / 2 * (r * r * r + 2) + b;
}

double inQuart(double t, double d, double b, double c) {
    double p = progress(t, d);
    return c * p * p * p * p + b;
}

double outQuart(double t, double d, double b, double c) {
    double q = progress(t, d) - 1;
    // An even power loses the sign of q, hence the negated form here, unlike outCubic and
    // outQuint.
    return -c * (q * q * q * q - 1) + b;
}

double inOutQuart(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return c / 2 * s * s * s * s + b;
    double r = s - 2;
    return -c / 2 * (r * r * r * r - 2) + b;
}

double inQuint(double t, double d, double b, double c) {
    double p = progress(t, d);
    return c * p * p * p * p * p + b;
}

double outQuint(double t, double d, double b, double c) {
    double q = progress(t, d) - 1;
    return c * (q * q * q * q * q + 1) + b;
}

double inOutQuint(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return c / 2 * s * s * s * s * s + b;
    double r = s - 2;
    return c / 2 * (r * r * r * r * r + 2) + b;
}

double inSine(double t, double d, double b, double c) {
    // The cosine falls from 1 to 0, so adding c makes the curve start at b.
    return -c * std::cos(progress(t, d) * kPi / 2) + c + b;
}

double outSine(double t, double d, double b, double c) {
    return c * std::sin(progress(t, d) * kPi / 2) + b;
}

double inOutSine(double t, double d, double b, double c) {
    return -c / 2 * (std::cos(kPi * progress(t, d)) - 1) + b;
}

double inExpo(double t, double d, double b, double c) {
    // At p = 0 the power is 2^-10, so the first value is b + c / 1024; at p = 1 it is exactly b +
    // c.
    return c * std::pow(2.0, 10 * (progress(t, d) - 1)) + b;
}

double outExpo(double t, double d, double b, double c) {
    // Ends at b + c * 1023 / 1024. Tweens::update writes the end value itself when time is up, so
    // a tween still lands on it.
    return c * (1 - std::pow(2.0, -10 * progress(t, d))) + b;
}

double inOutExpo(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return c / 2 * std::pow(2.0, 10 * (s - 1)) + b;
    double r = s - 1;
    return c / 2 * (2 - std::pow(2.0, -10 * r)) + b;
}

double inCirc(double t, double d, double b, double c) {
    double p = progress(t, d);
    // p must not exceed 1 or the root would be of a negative number. For p = 0.6, b = 0, c = 100:
    // -100 * (0.8 - 1) = 20.
    return -c * (std::sqrt(1 - p * p) - 1) + b;
}

double outCirc(double t, double d, double b, double c) {
    double q = progress(t, d) - 1;
    return c * std::sqrt(1 - q * q) + b;
}

double inOutCirc(double t, double d, double b, double c) {
    double s = halves(t, d);
    if (s < 1) return -c / 2 * (std::sqrt(1 - s * s) - 1) + b;
    double r = s - 2;
    return c / 2 * (std::sqrt(1 - r * r) + 1) + b;
}

}  // namespace easing

EasingFunction easingByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        EasingFunction fn;
    };
    static constexpr Entry kCurves[] = {
        {"linear", easing::linear},         {"inQuad", easing::inQuad},
        {"outQuad", easing::outQuad},       {"inOutQuad", easing::inOutQuad},
        {"inCubic", easing::inCubic},       {"outCubic", easing::outCubic},
        {"inOutCubic", easing::inOutCubic}, {"inQuart", easing::inQuart},
        {"outQuart", easing::outQuart},     {"inOutQuart", easing::inOutQuart},
        {"inQuint", easing::inQuint},       {"outQuint", easing::outQuint},
        {"inOutQuint", easing::inOutQuint}, {"inSine", easing::inSine},
        {"outSine", easing::outSine},       {"inOutSine", easing::inOutSine},
        {"inExpo", easing::inExpo},         {"outExpo", easing::outExpo},
        {"inOutExpo", easing::inOutExpo},   {"inCirc", easing::inCirc},
        {"outCirc", easing::outCirc},       {"inOutCirc", easing::inOutCirc},
    };
    // The match is exact, case included. Tweens::to treats a null easing as linear, so an unknown
    // name passed straight on gives a linear tween.
    for (const auto& e : kCurves)
        if (e.name == name) return e.fn;
    return nullptr;
}

}  // namespace engine
