#pragma once
// The loop's time-driven services: the per-frame event, timers and tweens, all
// on one clock. The platform loop calls `update()` once a frame after taking
// SDL events; tests call it after stepping a ManualClock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Signal.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Timers.h"
#include "engine/runtime/Tweens.h"

namespace engine {

struct FrameEvent {
    double time = 0;          // ms on the clock
    double deltaMs = 0;       // since the previous frame; 0 on the first
    std::uint64_t frame = 0;  // the first update is frame 1
};

class Runtime {
  public:
    explicit Runtime(std::shared_ptr<Clock> clock);

    Clock& clock() { return *clock_; }
    const std::shared_ptr<Clock>& clockPtr() const { return clock_; }
    double now() const { return clock_->now(); }

    // One frame: fire due timers, dispatch the frame event, advance tweens.
    void update();

    // The per-frame event ("enterFrame"). Adding and removing listeners while
    // it is dispatched is safe.
    Signal<const FrameEvent&> enterFrame;

    Timers& timers() { return timers_; }
    Tweens& tweens() { return tweens_; }

    int framesPerSecond = 60;

    // The process-wide runtime that game code reaches by name; tests install
    // their own (with a ManualClock) and reset it afterwards. get() makes one
    // on a RealClock when none is installed. References from get() die with
    // the runtime: install() and reset() end the previous one (unless someone
    // else still holds it).
    static Runtime& get();
    static void install(std::shared_ptr<Runtime> rt);
    static void reset();

  private:
    std::shared_ptr<Clock> clock_;
    Timers timers_;
    Tweens tweens_;
    double lastFrame_ = -1;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
