#pragma once
// A per-frame listener that can be dropped at any moment, also from inside its
// own call or after the runtime it was added to has gone: it unhooks itself
// from the frame event on its next call, so nobody needs to reach the runtime
// when dropping it.
#include <functional>
#include <memory>

#include "engine/runtime/Runtime.h"

namespace zirvo {

class FrameListener {
  public:
    using Fn = std::function<void(const engine::FrameEvent&)>;

    // Starts calling fn on every frame of the current runtime.
    static std::shared_ptr<FrameListener> add(Fn fn) {
        auto self = std::shared_ptr<FrameListener>(new FrameListener(std::move(fn)));
        auto& signal = engine::Runtime::get().enterFrame;
        auto cell = std::make_shared<engine::Connection>(0);
        *cell = signal.connect([self, cell, &signal](const engine::FrameEvent& e) {
            if (self->live_) {
                self->running_ = true;
                self->fn_(e);
                self->running_ = false;
            }
            if (!self->live_) {
                self->fn_ = nullptr;
                signal.disconnect(*cell);
            }
        });
        return self;
    }

    // No further calls. The closure is let go of at once unless it is running.
    void remove() {
        live_ = false;
        if (!running_) fn_ = nullptr;
    }
    bool active() const { return live_; }

  private:
    explicit FrameListener(Fn fn) : fn_(std::move(fn)) {}
    Fn fn_;
    bool live_ = true;
    bool running_ = false;
};

}  // namespace zirvo
