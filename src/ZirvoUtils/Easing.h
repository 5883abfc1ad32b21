#pragma once
// The kit's own tweener: animates named numeric fields of any target (a display
// object or a record of the caller's), one step per frame, and reports every
// step. Also carries the 22 easing curves by name.
//
//   auto id = Easing::to(bar, {.values = {{"y", 300}}, .time = 400,
//                              .transition = Easing::outExpo});
//   Easing::cancel(id);
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/runtime/Easing.h"

namespace zirvo {

// A curve: (elapsed ms, duration ms, start, change) -> value. Any callable of
// this form may serve; the named curves below are the usual ones.
using EasingCurve = std::function<double(double t, double d, double b, double c)>;

// A record whose numeric fields the tweener may animate. getField gives
// nothing for a field the record does not have.
class EasingTarget {
  public:
    virtual ~EasingTarget() = default;
    virtual std::optional<double> getField(const std::string& name) const = 0;
    virtual void setField(const std::string& name, double value) = 0;
};

// The values set in one step, by field name.
using EasingValues = std::map<std::string, double>;

struct EasingParams {
    // Field name to target value (to) or start value (from).
    EasingValues values;
    double time = 500;       // ms
    EasingCurve transition;  // empty: linear
    std::function<void(const EasingValues&)> onUpdate;
    std::function<void()> onComplete;
};

// Ids are never 0 and never reused; an id is forgotten when its tween ends.
using EasingId = std::uint64_t;

class Easing {
  public:
    // Starts a tween of every field in params.values that the target has.
    // Nothing is set at the call; the first step comes with the next frame.
    // A display object's fields are x, y, xScale, yScale, rotation, alpha,
    // width and height; its tween ends silently once it is removed.
    static EasingId to(const engine::ObjectPtr& target, const EasingParams& params,
                       bool debug = false);
    static EasingId to(const std::shared_ptr<EasingTarget>& target, const EasingParams& params,
                       bool debug = false);
    // Swaps the target's values with those in params (so the target jumps to
    // them and params holds the old ones), then tweens back with `to`.
    static EasingId from(const engine::ObjectPtr& target, EasingParams& params, bool debug = false);
    static EasingId from(const std::shared_ptr<EasingTarget>& target, EasingParams& params,
                         bool debug = false);
    // Stops the tween where it is: no further step, no onComplete. An id that
    // ended or never was does nothing.
    static void cancel(EasingId id);
    // The tween of this id is still running.
    static bool isActive(EasingId id);

    // The curve of that name ("linear", "outExpo" ...), or empty.
    static EasingCurve curve(const std::string& name);

    // The curves, callable directly and usable wherever a curve is asked for
    // (the engine's tweens included). They keep an elapsed time outside
    // [0, d] in range.
    static constexpr engine::EasingFunction linear = engine::easing::linear;
    static constexpr engine::EasingFunction inQuad = engine::easing::inQuad;
    static constexpr engine::EasingFunction outQuad = engine::easing::outQuad;
    static constexpr engine::EasingFunction inOutQuad = engine::easing::inOutQuad;
    static constexpr engine::EasingFunction inCubic = engine::easing::inCubic;
    static constexpr engine::EasingFunction outCubic = engine::easing::outCubic;
    static constexpr engine::EasingFunction inOutCubic = engine::easing::inOutCubic;
    static constexpr engine::EasingFunction inQuart = engine::easing::inQuart;
    static constexpr engine::EasingFunction outQuart = engine::easing::outQuart;
    static constexpr engine::EasingFunction inOutQuart = engine::easing::inOutQuart;
    static constexpr engine::EasingFunction inQuint = engine::easing::inQuint;
    static constexpr engine::EasingFunction outQuint = engine::easing::outQuint;
    static constexpr engine::EasingFunction inOutQuint = engine::easing::inOutQuint;
    static constexpr engine::EasingFunction inSine = engine::easing::inSine;
    static constexpr engine::EasingFunction outSine = engine::easing::outSine;
    static constexpr engine::EasingFunction inOutSine = engine::easing::inOutSine;
    static constexpr engine::EasingFunction inExpo = engine::easing::inExpo;
    static constexpr engine::EasingFunction outExpo = engine::easing::outExpo;
    static constexpr engine::EasingFunction inOutExpo = engine::easing::inOutExpo;
    static constexpr engine::EasingFunction inCirc = engine::easing::inCirc;
    static constexpr engine::EasingFunction outCirc = engine::easing::outCirc;
    static constexpr engine::EasingFunction inOutCirc = engine::easing::inOutCirc;
};

}  // namespace zirvo
