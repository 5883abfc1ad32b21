#pragma once
// One-call effects on display objects over the engine's tweens: zoom, fade,
// turn, shake and two pop-in zooms. Times in ms; onComplete takes nothing.
#include <functional>
#include <optional>

#include "engine/display/DisplayObject.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

class Effect {
  public:
    using Done = std::function<void()>;

    // Both scales together to `scale`; the handle may be cancelled with the
    // engine's tween cancel.
    static engine::TweenHandle zoom(const engine::ObjectPtr& o, float scale, double time,
                                    Done onComplete = {},
                                    engine::EasingFunction curve = engine::easing::linear);
    static engine::TweenHandle fade(const engine::ObjectPtr& o, float alpha, double time,
                                    Done onComplete = {},
                                    engine::EasingFunction curve = engine::easing::linear);
    // Rotation in degrees, on inQuad.
    static engine::TweenHandle rotate(const engine::ObjectPtr& o, float rotation, double time,
                                      Done onComplete = {});
    // count - 1 jumps in random quadrants (never the same twice running), by
    // offsets between smallest and largest (default 5 and 10 design units),
    // then back to where it was; each move `time` long.
    static void shake(const engine::ObjectPtr& o, int count, double time, Done onComplete = {},
                      std::optional<float> smallest = std::nullopt,
                      std::optional<float> largest = std::nullopt);
    // From a tenth of the scale up to 1.2 times it in a quarter of the time,
    // then back to it; a mirrored object stays mirrored.
    static void zoomInAppear(const engine::ObjectPtr& o, double time = 100, Done onComplete = {});
    // From 0.1 in four steps with decaying overshoots back to the scale it had
    // at its first run; gives the handle of the first step.
    static engine::TweenHandle elasticZoom(const engine::ObjectPtr& o, double time = 100,
                                           Done onComplete = {});

    // The running step of elasticZoom on this object (empty when none).
    static engine::TweenHandle currentEffect(const engine::DisplayObject& o);
};

}  // namespace zirvo
