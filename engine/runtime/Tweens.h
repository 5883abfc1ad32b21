#pragma once
// Tweens ("transitions") of numeric properties of display objects. A tween
// holds its target weakly: once the target is gone or destroyed the tween
// ends silently. Start values are read when the tween begins (after its
// delay); each step sets start + curve(elapsed); the last step sets the end
// values exactly, then onComplete runs. A tween of 0 ms completes on the
// first update after it was started. Each update advances the tweens that
// existed when it began, in the order they were started.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Easing.h"

namespace engine {

struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;
};

// A property that the display object has no field for (e.g. a radial wipe's
// progress), reached through the target that the tween hands in.
struct TweenProperty {
    std::function<double(DisplayObject&)> get;
    std::function<void(DisplayObject&, double)> set;
    double value = 0;  // the end value for to(), the start value for from()
};

struct TweenParams {
    std::optional<double> x, y, xScale, yScale, rotation, alpha, width, height;
    std::optional<double> maskX, maskY, maskScaleX, maskScaleY;
    std::vector<TweenProperty> properties;

    double time = 500;  // ms
    double delay = 0;   // ms before the tween begins
    EasingFunction easing = easing::linear;
    std::function<void()> onStart;     // when the delay is over
    std::function<void()> onComplete;  // after the end values are set; never on cancel
};

class Tweens {
  public:
    explicit Tweens(const Clock& clock) : clock_(clock) {}

    // Moves the given properties from their values at the start to the values
    // in params. A missing target starts nothing (the empty handle).
    TweenHandle to(const ObjectPtr& target, TweenParams params);
    // Sets the given values at once and moves back to the values the target
    // had at the call.
    TweenHandle from(const ObjectPtr& target, TweenParams params);

    // Stops a tween where it is; onComplete never runs. False for the empty
    // handle and for a tween that has ended.
    bool cancel(TweenHandle h);
    // Cancels every running tween of this target; gives how many.
    std::size_t cancelAll(const DisplayObject& target);

    bool isActive(TweenHandle h) const;

    void update();

  private:
    enum class Prop : std::uint8_t {
        X,
        Y,
        XScale,
        YScale,
        Rotation,
        Alpha,
        Width,
        Height,
        MaskX,
        MaskY,
        MaskScaleX,
        MaskScaleY,
        Custom
    };
    struct Channel {
        Prop prop;
        double start = 0, end = 0;
        std::size_t custom = 0;  // index into properties for Prop::Custom
    };
    struct Tween {
        std::uint64_t id;
        std::weak_ptr<DisplayObject> target;
        double startTime;
        double delay, time;
        EasingFunction easing;
        std::vector<Channel> channels;
        std::vector<TweenProperty> properties;
        std::function<void()> onStart, onComplete;
        bool began = false;
        bool done = false;
    };

    static std::vector<Channel> channelsOf(const TweenParams& p);
    static double read(DisplayObject& o, const Channel& ch, const Tween& tw);
    static void write(DisplayObject& o, const Channel& ch, Tween& tw, double v);
    Tween* find(std::uint64_t id) const;
    void finish(Tween& tw);

    const Clock& clock_;
    // In start order, so ids rise and find() can bisect. Ended tweens are
    // only marked during an update and swept at its end.
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::uint64_t nextId_ = 0;
    bool updating_ = false;
};

}  // namespace engine
