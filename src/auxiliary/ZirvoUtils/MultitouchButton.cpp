/*
 * Ties a finger to one child button for as long as it stays down. The press looks the child up and
 * files it under the touch id; drag and release go by that entry and not by a new search, so a
 * finger that slides onto a neighbouring child keeps working the first one.
 */
#include "auxiliary/ZirvoUtils/MultitouchButton.h"

#include "ZirvoUtils/KitMetrics.h"

namespace zirvo {

std::shared_ptr<MultitouchButton> MultitouchButton::create() {
    return std::make_shared<MultitouchButton>();
}

std::shared_ptr<Button> MultitouchButton::childAt(float x, float y) const {
    const auto& kids = children();
    // Walks back from the last child, since later children are drawn on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto button = std::dynamic_pointer_cast<Button>(*it);
        if (button && button->isVisible && isWithinBounds(*button, x, y)) return button;
    }
    return nullptr;
}

bool MultitouchButton::onPress(engine::TouchEvent& event) {
    auto child = childAt(event.x, event.y);
    if (!child) return false;
    touches_[event.id] = child;
    // The container holds the finger; the child carries the mark of it.
    if (auto* in = kit::input()) in->setFocus(shared_from_this(), event.id);
    child->isFocused = true;
    child->onTouchIn(event);
    return isWithinBounds(*this, event.x, event.y);
}

bool MultitouchButton::onDrag(engine::TouchEvent& event) {
    auto it = touches_.find(event.id);
    if (it == touches_.end()) return false;
    auto child = it->second.lock();
    // The child was destroyed during the press; the drag still counts as handled until the lift
    // drops the entry.
    if (!child) return true;
    const bool inside = isWithinBounds(*this, event.x, event.y);
    // isFocused holds the side the finger was last on, so the child hears of crossings and not of
    // each drag.
    if (child->isFocused && !inside) {
        child->isFocused = false;
        child->onTouchOut(event);
    } else if (!child->isFocused && inside) {
        child->isFocused = true;
        child->onTouchIn(event);
    }
    return true;
}

bool MultitouchButton::onRelease(engine::TouchEvent& event) {
    auto it = touches_.find(event.id);
    if (it == touches_.end()) return false;
    auto child = it->second.lock();
    touches_.erase(it);
    if (auto* in = kit::input(); in && in->focusOf(event.id).get() == this)
        in->setFocus(nullptr, event.id);
    if (child && child->isFocused) {
        child->performAction(event);
        child->isFocused = false;
    }
    return true;
}

}  // namespace zirvo
