/*
 * Keeps a column of rows and a touch plane moving as one and limits how far they scroll. Rows are
 * stacked by a running offset, and the plane's scales serve as its width and height, growing as
 * rows are added. Scrolling gives column and plane the same y, directly in setScroll or through
 * twin tweens in settle. A derived class must set inputPlane before calling build, and names the
 * widget that holds the touch focus.
 */
#include "ZirvoUtils/ListViewBase.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

// Transforms all four corners, since rotation moves the extremes to other ones: a 100 by 20 box
// turned by 90 degrees measures 20 by 100. Empty bounds are returned untransformed.
engine::Bounds boundsInParent(const engine::DisplayObject& o) {
    const engine::Bounds own = o.ownBounds();
    if (own.empty()) return own;
    const engine::Affine m = o.localTransform();
    engine::Bounds out;
    out.add(m.apply({own.xMin, own.yMin}));
    out.add(m.apply({own.xMax, own.yMin}));
    out.add(m.apply({own.xMin, own.yMax}));
    out.add(m.apply({own.xMax, own.yMax}));
    return out;
}

// ListColumn

std::shared_ptr<ListColumn> ListColumn::create(float gap) {
    auto c = std::make_shared<ListColumn>();
    c->gap = gap;
    return c;
}

// At offset 50 with gap 4 and extraGap 5, a row whose bounds run from -10 to 30 moves down by 65,
// which puts its top at 55; the offset becomes 99. The bounds are used because a row's origin need
// not be its top.
void ListColumn::addItem(const engine::ObjectPtr& row, float extraGap) {
    if (!row) return;
    insert(row);
    const engine::Bounds b = boundsInParent(*row);
    if (!b.empty()) {
        row->y += currentYOffset + extraGap - b.yMin;
        row->x -= (b.xMin + b.xMax) / 2;
    }
    currentYOffset += b.height() + gap + extraGap;
}

bool ListColumn::removeItem(const engine::ObjectPtr& row) {
    if (!row || row->parent().get() != this) return false;
    const float h = boundsInParent(*row).height();
    detach(row);
    currentYOffset -= h + gap;
    return true;
}

engine::ObjectPtr ListColumn::removeLastItem() {
    if (children().empty()) return nullptr;
    engine::ObjectPtr last = children().back();
    removeItem(last);
    return last;
}

// ListViewBase

ListSize ListViewBase::rowSize(const engine::DisplayObject& row) {
    const engine::Bounds b = boundsInParent(row);
    return {b.width(), b.height()};
}

void ListViewBase::build(float viewableHeight, float gapBetween, engine::ObjectPtr footer) {
    viewable = viewableHeight;
    gap = gapBetween;
    itemGroupWithMask = Widget::create(true);
    insert(itemGroupWithMask);
    itemGroup = ListColumn::create(gap);
    itemGroupWithMask->insert(itemGroup);
    itemGroup->y = startYOffset;
    itemGroupWithMask->insert(inputPlane);
    inputPlane->y = startYOffset;
    // Recorded while the column has no footer, so that takeEnderOut has a size to go back to.
    planeWithoutEnder_ = planeSize();
    ender = std::move(footer);
    putEnderBack(planeWithoutEnder_);
}

void ListViewBase::takeEnderOut() {
    if (!ender) return;
    itemGroup->removeItem(ender);
    setPlaneSize(planeWithoutEnder_);
}

void ListViewBase::putEnderBack(ListSize plane) {
    setPlaneSize(plane);
    if (!ender) return;
    itemGroup->addItem(ender);
    planeWithoutEnder_ = plane;
    const ListSize e = rowSize(*ender);
    setPlaneSize({std::max(plane.width, e.width), plane.height + e.height + gap});
}

ListSize ListViewBase::planeSize() const {
    return {inputPlane->xScale, inputPlane->yScale};
}

void ListViewBase::setPlaneSize(ListSize size) {
    inputPlane->xScale = size.width;
    inputPlane->yScale = size.height;
}

void ListViewBase::setMask(const engine::MaskPtr& mask, float height, float offset) {
    itemGroupWithMask->mask = mask;
    itemGroupWithMask->maskY = height / 2 + offset;
}

// With rows filling 400, a gap of 10 and a footer of 40, the plane is 450 high. Adding a row of 60
// first returns it to 400, then makes it 470, and the footer brings it to 520. If the footer
// stayed in, the new row would land below it.
void ListViewBase::addItem(const engine::ObjectPtr& row, float extraGap) {
    if (!row) return;
    takeEnderOut();
    itemGroup->addItem(row, extraGap);
    ListSize plane = planeSize();
    const ListSize r = rowSize(*row);
    plane.width = std::max(plane.width, r.width);
    plane.height += r.height + gap + extraGap;
    putEnderBack(plane);
}

void ListViewBase::removeItem(const engine::ObjectPtr& row) {
    if (!itemGroup->removeItem(row)) return;
    float widest = 1;
    for (const auto& r : itemGroup->children())
        widest = std::max(widest, rowSize(*r).width);
    setPlaneSize({widest, itemGroup->height()});
}

float ListViewBase::getScroll() const {
    return itemGroup->y - startYOffset;
}

// A plane 1000 high in a window of 400 gives 600, so the scroll runs from -600 to 0; content
// shorter than the window gives 0.
float ListViewBase::getMaxScroll() const {
    return std::max(0.0f, inputPlane->contentBounds().height() - viewable);
}

// With a maximum of 600, a request of -700 lands at -650 and one of 30 at 15; hard calls give -600
// and 0. The event and scrolled() carry the limited position, after both objects have moved.
void ListViewBase::setScroll(float position, bool hard) {
    const float m = getMaxScroll();
    if (position < -m) position = hard ? -m : -m - (std::fabs(position) - m) / 2;
    if (hard)
        position = std::min(0.0f, position);
    else if (position > 0)
        position /= 2;
    itemGroup->y = inputPlane->y = position + startYOffset;
    dispatchEvent({.name = "onScroll", .scrollTarget = position});
    scrolled(position);
}

void ListViewBase::stopSettle() {
    auto& tweens = engine::Runtime::get().tweens();
    tweens.cancel(transItem);
    tweens.cancel(transInput);
    transItem = transInput = {};
}

void ListViewBase::setScrollWithTime(float position, std::optional<double> time,
                                     engine::EasingFunction easing) {
    settle(position, time.value_or(kSettleMs), easing, {});
}

void ListViewBase::settle(float position, double time, engine::EasingFunction easing,
                          std::function<void()> planeDone) {
    const float m = getMaxScroll();
    const float distance = std::clamp(position, -m, 0.0f) - getScroll();
    stopSettle();
    engine::TweenParams p;
    p.time = time;
    p.easing = easing ? easing : engine::easing::outQuad;
    p.y = itemGroup->y + distance;
    auto& tweens = engine::Runtime::get().tweens();
    transItem = tweens.to(itemGroup, p);
    p.y = inputPlane->y + distance;
    // Set only after the column's tween was started, so that planeDone belongs to the plane's
    // tween.
    p.onComplete = std::move(planeDone);
    transInput = tweens.to(inputPlane, p);
}

// The footer is a child of the column too, so it can be the row found.
engine::ObjectPtr ListViewBase::rowAt(float x, float y) const {
    for (const auto& row : itemGroup->children())
        if (isWithinBounds(*row, x, y)) return row;
    return nullptr;
}

void ListViewBase::cancelRowPress(const engine::TouchEvent& event) {
    engine::TouchEvent away;
    away.phase = engine::TouchPhase::Moved;
    away.id = event.id;
    away.x = away.xStart = -1000;
    away.y = away.yStart = -1000;
    away.time = event.time;
    auto cancel = [&](Widget& w) {
        engine::TouchEvent e = away;
        w.onDrag(e);
        e = away;
        w.onRelease(e);
    };
    engine::ObjectPtr row = touchedItem;
    if (auto w = std::dynamic_pointer_cast<Widget>(row)) cancel(*w);
    auto& registry = currentFocusedObject();
    // Covers a press whose focus went to another widget, such as one inside the row: it gets the
    // same move and release, while the list and its own focus holder are left out.
    if (auto it = registry.find(event.id); it != registry.end())
        if (auto holder = it->second.lock();
            holder && holder != row && holder.get() != this && holder.get() != &focusHolder())
            cancel(*holder);
    focusHolder().gainFocus(event.id);
    // With no row recorded, further moves do not cancel again and the release goes to no row.
    touchedItem = nullptr;
}

bool ListViewBase::releaseToRow(engine::TouchEvent& event) {
    // Taken out before the dispatch, so a handler that calls back into the list finds no row
    // recorded. A row destroyed since the press gets nothing and counts as none.
    engine::ObjectPtr row = std::move(touchedItem);
    touchedItem = nullptr;
    if (!row || row->isDestroyed()) return false;
    engine::TouchEvent e = event;
    row->dispatchTouch(e);
    return true;
}

}  // namespace zirvo
