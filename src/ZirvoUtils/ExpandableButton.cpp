/*
 * Tells a tap from a hold with one timer handle: onTouchIn starts a one-shot delay, its callback
 * marks the hold and puts a repeating timer in the same handle, and lift, slide-off or destruction
 * cancels whichever is pending. The onHold flag carries the outcome to performAction, which picks
 * the event to send.
 */
#include "ZirvoUtils/ExpandableButton.h"

#include "ZirvoUtils/ManagedTimers.h"
#include "engine/core/Log.h"

namespace zirvo {

std::shared_ptr<ExpandableButton> ExpandableButton::create(const ExpandableButtonParams& params) {
    if (!params.zoomInNormal)
        throw WidgetError("params.zoomInNormal must be a display object, got nil instead");
    auto b = std::make_shared<ExpandableButton>();
    b->addDisplayStates({{"zoomInNormal", params.zoomInNormal},
                         {"zoomInActive", params.zoomInActive},
                         {"zoomOutNormal", params.zoomOutNormal},
                         {"zoomOutActive", params.zoomOutActive}});
    b->zoom = "zoomIn";
    b->setDisplayState("zoomInNormal");
    b->isEnabled = true;
    return b;
}

void ExpandableButton::cancelTimer() {
    if (timer) timer::cancel(timer);  // only a pending one: never the all-timer form
    timer = {};
}

void ExpandableButton::setZoomState(const std::string& name) {
    // The rest scale is taken once, so doubleZoom does not compound: from 0.8 it gives 1.2, and
    // 1.2 again on a second call.
    if (!originScale) originScale = xScale;
    float scale = *originScale;
    std::string state = name;
    if (name.empty()) {
        engine::logWarning("Zoom cannot nil");
        return;
    }
    if (name == "doubleZoom") {
        state = "zoomIn";
        scale = 1.5f * *originScale;
    } else if (name != "zoomIn" && name != "zoomOut") {
        engine::logWarning("Unknow type zoom!");
        return;
    }
    zoom = state;
    showStateIfAny(zoom + "Normal");
    xScale = yScale = scale;
}

void ExpandableButton::setEnabled(bool flag) {
    isEnabled = flag;
    isVisible = flag;
}

ExpandableButton::~ExpandableButton() {
    cancelTimer();
}

void ExpandableButton::destroyTree() {
    // The timer goes before the base class tears the tree down; the guard makes a repeated call do
    // nothing.
    if (isDestroyed()) return;
    cancelTimer();
    Button::destroyTree();
}

// The hold's timers go on only for a live, enabled button: one removed or
// disabled meanwhile ends the hold without a word.
std::shared_ptr<ExpandableButton> ExpandableButton::holding(
    const std::weak_ptr<ExpandableButton>& weak) {
    auto b = weak.lock();
    if (!b) return nullptr;
    if (b->isDestroyed() || !b->isEnabled) {
        b->cancelTimer();
        return nullptr;
    }
    return b;
}

void ExpandableButton::onTouchIn(engine::TouchEvent&) {
    if (!isEnabled) return;
    onHold = false;
    showStateIfAny(zoom + "Active");
    cancelTimer();
    std::weak_ptr<ExpandableButton> weak = selfAs<ExpandableButton>();
    timer = timer::performWithDelay(kHoldMs, [weak] {
        auto b = holding(weak);
        if (!b) return;
        b->onHold = true;
        // The fired timer's handle is cleared before the event, so a timer found afterwards means
        // a handler began a new press.
        b->timer = {};
        b->dispatchEvent({.name = "onBeginHold"});
        if (!b->onHold || b->timer || !b->isEnabled || b->isDestroyed()) return;  // press ended
        b->timer = timer::performWithDelay(
            kHoldRepeatMs,
            [weak] {
                if (auto b = holding(weak)) b->dispatchEvent({.name = "onHold"});
            },
            0);
    });
}

// The lift and the slide-off end a pending hold also on a button disabled
// since its press.
void ExpandableButton::onTouchOut(engine::TouchEvent&) {
    // onHold is left as it is here: on a lift inside, Button::onRelease calls performAction next,
    // which still needs it.
    cancelTimer();
    if (!isEnabled) return;
    showStateIfAny(zoom + "Normal");
}

bool ExpandableButton::performAction(engine::TouchEvent&) {
    cancelTimer();
    if (!isEnabled) return false;
    showStateIfAny(zoom + "Normal");
    // A lift at 200 ms sends performAction; one at 300 ms, past kHoldMs, sends releaseHold. The
    // flag is cleared first, so the handler sees the hold as over.
    if (onHold) {
        onHold = false;
        dispatchEvent({.name = "releaseHold"});
    } else {
        dispatchEvent({.name = "performAction"});
    }
    return false;
}

}  // namespace zirvo
