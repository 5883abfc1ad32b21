/*
 * Steps timers, frame listeners and tweens from one clock, and holds the process-wide Runtime.
 */
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

std::shared_ptr<Runtime>& instance() {
    static std::shared_ptr<Runtime> rt;
    return rt;
}

}  // namespace

// timers_ and tweens_ are built from *clock_, so clock_ must stay declared before them.
Runtime::Runtime(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<RealClock>()),
      timers_(*clock_),
      tweens_(*clock_) {}

void Runtime::update() {
    const double now = clock_->now();
    FrameEvent e;
    e.time = now;
    e.deltaMs = lastFrame_ < 0 ? 0 : now - lastFrame_;
    e.frame = ++frame_;
    lastFrame_ = now;

    // Tweens go last, so one started by a timer or frame listener gets its first step in this same
    // frame.
    timers_.update();
    enterFrame.emit(e);
    tweens_.update();
}

Runtime& Runtime::get() {
    auto& rt = instance();
    if (!rt) rt = std::make_shared<Runtime>(std::make_shared<RealClock>());
    return *rt;
}

void Runtime::install(std::shared_ptr<Runtime> rt) {
    instance() = std::move(rt);
}

void Runtime::reset() {
    instance().reset();
}

}  // namespace engine
