/*
 * Times how long a finger stays on the button. isFocused says whether the finger counts as being
 * on it: a drag across the edge changes the focus and runs onTouchIn or onTouchOut to match. Each
 * entry takes pressTime anew, so entering at 1000, sliding off, returning at 1500 and lifting at
 * 1800 gives a timeHold of 300.
 */
#include "ZirvoUtils/ActionHoldButton.h"

#include "engine/runtime/Runtime.h"

namespace zirvo {

std::shared_ptr<ActionHoldButton> ActionHoldButton::create(const ActionHoldButtonParams& params) {
    if (!params.normal)
        throw WidgetError("params.normal must be a display object, got nil instead");
    auto b = std::make_shared<ActionHoldButton>();
    b->addDisplayStates(
        {{"normal", params.normal}, {"active", params.active}, {"disabled", params.disabled}});
    b->setDisplayState("normal");
    return b;
}

bool ActionHoldButton::onPress(engine::TouchEvent& event) {
    onTouchIn(event);
    gainFocus(event.id);
    return true;
}

bool ActionHoldButton::onDrag(engine::TouchEvent& event) {
    const bool inside = isWithinBounds(*this, event.x, event.y);
    if (isFocused && !inside) {
        releaseFocus();
        onTouchOut(event);
        return false;
    }
    if (!isFocused && inside) {
        gainFocus(event.id);
        onTouchIn(event);
    }
    return true;
}

bool ActionHoldButton::onRelease(engine::TouchEvent& event) {
    // The finger had already slid off, and onDrag has sent "onRelease" for it; going on would send
    // a second one.
    if (!isFocused) return false;
    releaseFocus();
    // Must come before performAction, which subtracts pressTime from the releaseTime taken here.
    onTouchOut(event);
    // A lift outside that no move reported (a fast swipe) ends the hold
    // without the action, as a move out would have.
    if (!isWithinBounds(*this, event.x, event.y)) return false;
    performAction(event);
    return true;
}

void ActionHoldButton::onTouchIn(engine::TouchEvent&) {
    showStateIfAny("active");
    pressTime = engine::Runtime::get().now();
    dispatchEvent({.name = "onHold"});
}

void ActionHoldButton::onTouchOut(engine::TouchEvent&) {
    setDisplayState("normal");
    releaseTime = engine::Runtime::get().now();
    dispatchEvent({.name = "onRelease"});
}

void ActionHoldButton::performAction(engine::TouchEvent&) {
    dispatchEvent({.name = "performAction", .timeHold = releaseTime - pressTime});
}

}  // namespace zirvo
