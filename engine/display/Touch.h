#pragma once
// A touch as the game sees it: one finger (or the mouse) in one phase.
#include <cstdint>
#include <memory>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Touch ids: the mouse is kMouseTouchId; SDL fingers get their own ids.
using TouchId = std::int64_t;
constexpr TouchId kMouseTouchId = 0;

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    TouchId id = kMouseTouchId;
    float x = 0, y = 0;            // content coordinates
    float xStart = 0, yStart = 0;  // where this touch began
    double time = 0;               // ms on the loop's clock
    // The object whose listener is being called (set by the dispatcher).
    std::weak_ptr<DisplayObject> target;
    // Set by containers that forward a release after a drag: the receiver
    // should not perform its action.
    bool skipPerfrom = false;
    // Set when the dispatcher delivers through focus rather than hit-testing.
    bool focused = false;
};

}  // namespace engine
