/*
 * Scrolls a row of items by moving two objects together: the item bar and the clear plane that
 * receives the touches. onPress stops a running glide and records where the gesture starts, onDrag
 * turns the finger's travel into a slide through setSlide, and onRelease ends in a fling, a spring
 * back or no motion. The item under the finger also gets the press and stays in touchedItem until
 * the release or until the drag passes the tolerance. A glide is a pair of tweens, which
 * stopMoving cancels together.
 */
#include "ZirvoUtils/SlideView.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

constexpr float kEdge = 0.5f;  // points an arrow's test allows for rounding

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

// Moves an object so that one of its edges lies at x in its parent's frame.
void placeEdge(engine::DisplayObject& o, const engine::DisplayObject& parent, float x,
               bool leftEdge) {
    const engine::Bounds b = o.contentBounds();
    if (b.empty()) return;
    const float edge = parent.contentToLocal({leftEdge ? b.xMin : b.xMax, b.yMin}).x;
    // Shifting by the measured distance works whatever the object's anchor: an edge found at 12
    // that belongs at 0 moves the object by -12.
    o.x += x - edge;
}

}  // namespace

std::shared_ptr<SlideView> SlideView::create(const SlideViewParams& params) {
    auto s = std::make_shared<SlideView>();
    s->viewable = params.viewableWidth;
    s->gap = params.gap;
    s->dragTolerance = params.dragTolerance;
    s->itemGroup = HorizontalItemBar::create({.gap = params.gap});
    s->insert(s->itemGroup);
    s->inputPlane = engine::Rect::create(1, 1);
    s->inputPlane->anchorX = 0;
    s->inputPlane->fill = {0, 0, 0, 0};
    std::weak_ptr<SlideView> weak = s;
    s->inputPlane->addTouchListener([weak](engine::TouchEvent& e) {
        auto strip = weak.lock();
        return strip && strip->onTouch(e);
    });
    s->insert(s->inputPlane);
    for (auto [indicator, left] :
         {std::pair{params.leftIndicator, true}, std::pair{params.rightIndicator, false}}) {
        if (!indicator) continue;
        s->insert(indicator);
        indicator->y = 0;
        placeEdge(*indicator, *s, left ? 0 : s->viewable, left);
        indicator->isVisible = false;
    }
    s->leftIndicator = params.leftIndicator;
    s->rightIndicator = params.rightIndicator;
    return s;
}

void SlideView::addItem(const engine::ObjectPtr& item) {
    if (!item) return;
    itemGroup->addItem(item);
    // The width never falls below 1, so the plane keeps some extent even when the items have none.
    const float w = std::max(1.0f, itemGroup->currentXOffset - gap);
    const float h = std::max(inputPlane->height(), item->height());
    inputPlane->setSize(w, h);
    if (rightIndicator && w > viewable) rightIndicator->isVisible = true;
}

float SlideView::getSlide() const {
    return itemGroup->x;
}

float SlideView::getMaxSlide() const {
    // Items 500 wide in a window of 300 give 200. A strip narrower than its window gives 0, so any
    // slide of it springs back.
    return std::max(0.0f, inputPlane->width() * std::abs(inputPlane->xScale) - viewable);
}

void SlideView::setSlide(float x) {
    const float m = getMaxSlide();
    // With m = 200, a slide of -260 becomes -((260 - 200) / 2 + 200) = -230; at the other end 40
    // becomes 20.
    if (x < -m) x = -((std::abs(x) - m) / 2 + m);
    if (x > 0) x = x / 2;
    itemGroup->x = x;
    inputPlane->x = x;
    setIndicator();
    dispatchEvent({.name = "onSlide"});
}

void SlideView::stopMoving() {
    if (moveItems_) tweens().cancel(moveItems_);
    if (movePlane_) tweens().cancel(movePlane_);
    moveItems_ = movePlane_ = {};
}

void SlideView::setSlideWithTime(float x, double timeMs) {
    stopMoving();
    // getMaxSlide is never negative, which keeps the two bounds of the clamp in order.
    const float to = std::clamp(x, -getMaxSlide(), 0.0f);
    engine::TweenParams p;
    p.x = to;
    p.time = timeMs;
    p.easing = engine::easing::outQuad;
    // Started before onComplete is set, so only the items' tween reports the end and "onMove" is
    // dispatched once per glide.
    movePlane_ = tweens().to(inputPlane, p);
    std::weak_ptr<SlideView> weak = selfAs<SlideView>();
    p.onComplete = [weak] {
        auto s = weak.lock();
        if (!s || s->isDestroyed()) return;
        s->moveItems_ = s->movePlane_ = {};
        s->setIndicator();
        s->dispatchEvent({.name = "onMove"});
    };
    moveItems_ = tweens().to(itemGroup, std::move(p));
}

void SlideView::gotoRight() {
    slide(-kStepDesign * kit::deviceScale());
}

void SlideView::gotoLeft() {
    slide(kStepDesign * kit::deviceScale());
}

void SlideView::setIndicator() {
    if (!leftIndicator || !rightIndicator) return;
    const float left = inputPlane->x;
    const float right = left + inputPlane->width() * std::abs(inputPlane->xScale);
    leftIndicator->isVisible = left < -kEdge;
    rightIndicator->isVisible = right > viewable + kEdge;
}

bool SlideView::onPress(engine::TouchEvent& event) {
    stopMoving();
    touchedItem = nullptr;
    for (const auto& item : itemGroup->children()) {
        if (!isWithinBounds(*item, event.x, event.y)) continue;
        touchedItem = item;
        if (auto* w = dynamic_cast<Widget*>(item.get())) w->onPress(event);
        break;
    }
    // The strip follows the whole gesture; the item hears the press above
    // and its release below unless the strip takes the press back first.
    gainFocus(event.id);
    startDragX = event.x;
    startSlide = getSlide();
    velocity = 0;
    lastDragTime = event.time;
    lastDragX = event.x;
    return true;
}

bool SlideView::onDrag(engine::TouchEvent& event) {
    dispatchEvent({.name = "onMove"});
    if (!isFocused) return true;
    const float dx = event.x - startDragX;
    const double dt = event.time - lastDragTime;
    // A move of 12 px in 16 ms gives 0.75, just above kFlingSpeed. Two events with the same time
    // give 0 instead of a division by zero.
    velocity = dt > 0 ? static_cast<float>((event.x - lastDragX) / dt) : 0.0f;
    lastDragTime = event.time;
    lastDragX = event.x;
    scrollDirection = dx > 0 ? -1 : dx < 0 ? 1 : 0;
    // Counted from the press rather than the last move, so the halving past the ends applies once
    // to the whole travel and does not build up with every move.
    setSlide(startSlide + dx);

    if (std::abs(dx) > dragTolerance && touchedItem) {
        auto item = touchedItem;
        // Cleared so that onRelease no longer treats this touch as a tap on the item.
        touchedItem = nullptr;
        // Only a copy is sent far away, so the caller's event keeps the finger's true position.
        engine::TouchEvent away = event;
        away.phase = engine::TouchPhase::Moved;
        away.x = away.y = -1000;
        auto* w = dynamic_cast<Widget*>(item.get());
        if (w) w->onDrag(away);
        auto& registry = currentFocusedObject();
        // The touch may be held by another widget than the item itself, such as one inside it.
        // That one gets the move away and then a release, so its press ends too, before the strip
        // takes the focus.
        if (auto it = registry.find(event.id); it != registry.end()) {
            auto holder = it->second.lock();
            if (holder && holder.get() != w && holder.get() != this) {
                holder->onDrag(away);
                holder->onRelease(away);
            }
        }
        gainFocus(event.id);
    }
    return true;
}

bool SlideView::onRelease(engine::TouchEvent& event) {
    if (!isFocused) return true;
    // The item's release handler may drop the last outside reference to the strip, which is still
    // used below.
    auto keep = selfAs<SlideView>();
    releaseFocus();
    if (auto item = std::move(touchedItem)) {  // a tap on an item: its own release
        touchedItem = nullptr;
        if (auto* w = dynamic_cast<Widget*>(item.get())) w->onRelease(event);
    }
    const float s = getSlide(), m = getMaxSlide();
    // The last move's speed, unless the finger rested before lifting.
    const bool rested = event.time - lastDragTime >= kRestMs;
    if (std::abs(velocity) > kFlingSpeed && !rested && -m < s && s < 0) {
        // With a device scale of 1, a slide of -100 released at -2 px per ms aims at -100 + 50 *
        // -2 = -200, which setSlideWithTime then keeps within the range. Past either end there is
        // no fling, only the spring back below.
        setSlideWithTime(s + kFlingFactor * velocity * kit::deviceScale(), kFlingMs);
        scrollDirection = 0;
        return true;
    }
    if (s > 0) {
        setSlideWithTime(0, kSpringMs);
    } else if (s < -m) {
        setSlideWithTime(-m, kSpringMs);
    }
    scrollDirection = 0;
    return true;
}

void SlideView::destroyTree() {
    if (isDestroyed()) return;
    // The tweens go first, so none still moves the items or the plane while the tree is taken
    // down.
    stopMoving();
    touchedItem = nullptr;
    releaseFocus();
    Widget::destroyTree();
}

}  // namespace zirvo
