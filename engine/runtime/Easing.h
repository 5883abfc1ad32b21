#pragma once
// Easing curves. Each maps (elapsed t, duration d, start b, change c) to a value
// that runs from b at t = 0 towards b + c at t = d. t is clamped into [0, d], so
// a curve never leaves its range (the circular ones would give NaN outside);
// a duration of 0 or less counts as over (the value at t = d).
#include <string_view>

namespace engine {

using EasingFunction = double (*)(double t, double d, double b, double c);

namespace easing {

double linear(double t, double d, double b, double c);
double inQuad(double t, double d, double b, double c);
double outQuad(double t, double d, double b, double c);
double inOutQuad(double t, double d, double b, double c);
double inCubic(double t, double d, double b, double c);
double outCubic(double t, double d, double b, double c);
double inOutCubic(double t, double d, double b, double c);
double inQuart(double t, double d, double b, double c);
double outQuart(double t, double d, double b, double c);
double inOutQuart(double t, double d, double b, double c);
double inQuint(double t, double d, double b, double c);
double outQuint(double t, double d, double b, double c);
double inOutQuint(double t, double d, double b, double c);
double inSine(double t, double d, double b, double c);
double outSine(double t, double d, double b, double c);
double inOutSine(double t, double d, double b, double c);
double inExpo(double t, double d, double b, double c);
double outExpo(double t, double d, double b, double c);
double inOutExpo(double t, double d, double b, double c);
double inCirc(double t, double d, double b, double c);
double outCirc(double t, double d, double b, double c);
double inOutCirc(double t, double d, double b, double c);

}  // namespace easing

// The curve of that name ("linear", "outQuad" ...), or nullptr when there is none.
EasingFunction easingByName(std::string_view name);

}  // namespace engine
