/*
 * Runs a vertical scrolling list over the records in datas, while the bar listItems holds rows
 * only for a window of them. updateRender shifts that window a row at a time: rows leaving it are
 * parked in the hidden tempGroup, and build() takes them from their record when they come back. A
 * press starts trackVelocity, drags go to move(), and a release hands the last velocity to
 * autoScroll, which coasts and springs back at the ends. Glides go through the kit's tweener by
 * way of BarGlide. Record and row positions are counted from 1, so position n is datas[n - 1].
 */
#include "ZirvoUtils/NewList.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

constexpr const char* kNoRow = "Cannot render newData display object";

// Null when no app is running, so callers check it before they touch the focus.
engine::Input* input() {
    auto* app = engine::App::current();
    return app ? &app->input() : nullptr;
}

double nowMs() {
    return engine::Runtime::get().now();
}

// Looks at the object's own flag only; a hidden parent is not noticed.
bool shown(const engine::ObjectPtr& o) {
    return o && o->isVisible && !o->isDestroyed();
}

float topOf(const engine::DisplayObject& o) {
    return o.contentBounds().yMin;
}

float bottomOf(const engine::DisplayObject& o) {
    return o.contentBounds().yMax;
}

// The bar's y as the kit's tweener sees it: every step first keeps the
// render window, then moves the rows.
class BarGlide : public EasingTarget {
  public:
    // The list is held weakly, so a running glide does not keep it alive; once it is gone, reads
    // give nothing and writes do nothing.
    BarGlide(std::weak_ptr<NewList> list, bool down) : list_(std::move(list)), down_(down) {}
    std::optional<double> getField(const std::string& name) const override {
        auto l = list_.lock();
        if (!l || name != "y") return std::nullopt;
        return l->listItems->y;
    }
    void setField(const std::string& name, double value) override {
        auto l = list_.lock();
        if (!l || l->isDestroyed() || name != "y") return;
        l->updateRender(down_);
        l->listItems->y = static_cast<float>(value);
    }

  private:
    std::weak_ptr<NewList> list_;
    bool down_;
};

}  // namespace

// ListData

std::shared_ptr<ListData> ListData::make(std::function<engine::ObjectPtr()> onRender, float gap) {
    auto d = std::make_shared<ListData>();
    d->onRender = std::move(onRender);
    d->gap = gap;
    return d;
}

// ListItem

std::shared_ptr<ListItem> ListItem::create() {
    return std::make_shared<ListItem>();
}

namespace {

// The children of a row as they are now: a handler may change the row.
std::vector<engine::ObjectPtr> childrenOf(const engine::Group& g) {
    return g.children();
}

}  // namespace

// Every shown child widget under the finger gets the press, not just the first. The call stands
// left of the || so that an earlier true does not skip it.
bool ListItem::onPress(engine::TouchEvent& event) {
    bool handled = false;
    for (const auto& c : childrenOf(*this))
        if (auto* w = dynamic_cast<Widget*>(c.get());
            w && shown(c) && isWithinBounds(*c, event.x, event.y))
            handled = w->onPress(event) || handled;
    return handled;
}

// No bounds check here, unlike press and release: a drag goes on for a child after the finger has
// left it.
bool ListItem::onDrag(engine::TouchEvent& event) {
    bool handled = false;
    for (const auto& c : childrenOf(*this))
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && shown(c))
            handled = w->onDrag(event) || handled;
    return handled;
}

// Only the first shown hold handler under the finger is asked, and its answer is final.
bool ListItem::onHold(engine::TouchEvent& event) {
    for (const auto& c : childrenOf(*this))
        if (auto* hold = dynamic_cast<HoldHandler*>(c.get());
            hold && shown(c) && isWithinBounds(*c, event.x, event.y))
            return hold->onHold(event);
    return false;
}

bool ListItem::onRelease(engine::TouchEvent& event) {
    bool handled = false;
    for (const auto& c : childrenOf(*this))
        if (auto* w = dynamic_cast<Widget*>(c.get());
            w && shown(c) && isWithinBounds(*c, event.x, event.y))
            handled = w->onRelease(event) || handled;
    return handled;
}

std::shared_ptr<engine::Rect> newTouchReceiver(float width, float height, bool debug) {
    auto r = engine::Rect::create(width, height);
    r->alpha = debug ? 1.0f : 0.01f;
    r->fill = debug ? engine::Color{1, 0, 0, 0.3f} : engine::Color{0, 0, 0, 0};
    return r;
}

// NewList: building

std::shared_ptr<NewList> NewList::create(const NewListParams& p) {
    // Defaults follow the content height: at 480 the render window runs from -720 to 1200, so rows
    // are kept well beyond both screen edges.
    const float w = kit::contentWidth(), h = kit::contentHeight();
    auto l = std::make_shared<NewList>();
    l->alignLeft = p.left.value_or(0);
    l->alignTop = p.top.value_or(0);
    l->alignRight = p.right.value_or(w);
    l->alignBottom = p.bottom.value_or(h);
    l->gap = p.gap;
    l->friction = p.friction;
    l->upLimit = p.upLimit.value_or(-1.5f * h);
    l->downLimit = p.downLimit.value_or(2.5f * h);
    l->alignDirection = p.alignDirection;
    l->disableShift = p.disableShift;
    l->renderAll = p.renderAll;

    l->tempGroup = engine::Group::create();
    l->tempGroup->isVisible = false;
    l->insert(l->tempGroup);
    l->listItems = VerticalItemBar::create({.gap = p.gap});
    l->insert(l->listItems);

    const auto area = p.touchArea.value_or(std::array<float, 4>{
        l->alignLeft, l->alignTop, l->alignRight - l->alignLeft, l->alignBottom - l->alignTop});
    l->touchReceiver = newTouchReceiver(area[2], area[3], p.debug);
    l->touchReceiver->y = h / 2;
    // The receiver belongs to the list and holds this listener, so a strong pointer here would be
    // a cycle that keeps both alive.
    std::weak_ptr<NewList> weak = l;
    l->touchReceiver->addTouchListener([weak](engine::TouchEvent& e) {
        auto list = weak.lock();
        return list && list->onTouchReceive(e);
    });
    l->insert(l->touchReceiver);

    l->tracker = engine::Rect::create(10, 10);
    l->tracker->isVisible = false;
    l->insert(l->tracker);
    return l;
}

// onRender runs only while the record has no row; later calls give back the same object. The link
// is renewed each time, so a parked row finds its record again.
engine::ObjectPtr NewList::build(const ListDataPtr& record) {
    if (!record->displayObject) {
        if (!record->onRender) throw WidgetError(kNoRow);
        auto row = record->onRender();
        // A row that is not there is no row: refused like a missing builder.
        if (!row) throw WidgetError(kNoRow);
        record->displayObject = row;
    }
    link(record->displayObject, record);
    return record->displayObject;
}

// The map is keyed by the row's raw address and must lose its entry when a row is destroyed, as
// removeItemAtIndex does; otherwise a new object at that address could be taken for the old row.
void NewList::link(const engine::ObjectPtr& row, const ListDataPtr& record) {
    rowData_[row.get()] = record;
    if (auto* item = dynamic_cast<ListItem*>(row.get())) item->data = record;
}

// The record is held weakly, so a row whose record is gone gives null, just like an unknown row.
ListDataPtr NewList::dataOf(const engine::ObjectPtr& row) const {
    if (!row) return nullptr;
    auto it = rowData_.find(row.get());
    return it == rowData_.end() ? nullptr : it->second.lock();
}

std::optional<std::size_t> NewList::getDataIndex(const ListData* record) const {
    if (!record) return std::nullopt;
    // The window asks about neighbouring records: look near the last find
    // first, then everywhere.
    const std::size_t n = datas.size();
    // With hint_ at 4, slots 4, 5 and 3 are tried, giving positions 5, 6 or 4. The hint may be
    // stale after an erase, hence the check against n.
    for (std::size_t near : {hint_, hint_ + 1, hint_ == 0 ? 0 : hint_ - 1})
        if (near < n && datas[near].get() == record) {
            hint_ = near;
            return near + 1;
        }
    for (std::size_t i = 0; i < n; ++i)
        if (datas[i].get() == record) {
            hint_ = i;
            return i + 1;
        }
    return std::nullopt;
}

std::optional<std::size_t> NewList::rowIndex(const engine::ObjectPtr& row) const {
    return listItems->getItemIndex(row);
}

std::optional<std::size_t> NewList::recordIndexOfRow(const engine::ObjectPtr& row) const {
    return getDataIndex(dataOf(row).get());
}

// The middle test keeps an empty bar from matching a first record that has no row yet, as both
// pointers would be null.
bool NewList::firstRecordShown() const {
    return !datas.empty() && firstRow() && firstRow() == datas.front()->displayObject;
}

bool NewList::lastRecordShown() const {
    return !datas.empty() && lastRow() && lastRow() == datas.back()->displayObject;
}

// The row stays alive but hidden, ready for build() to hand out again.
void NewList::park(const engine::ObjectPtr& row) {
    tempGroup->insert(row);
}

engine::Bounds NewList::rowsBounds() const {
    return listItems->itemGroup->contentBounds();
}

// Records

void NewList::addItem(const ListDataPtr& record, bool render) {
    if (!record) return;
    datas.push_back(record);
    if (!render) return;
    // The first record fills the empty bar and aligns it. Later ones only nudge the window, which
    // takes in at most one more row at the bottom.
    if (datas.size() == 1)
        initRender();
    else
        updateRender(false);
}

void NewList::addItemWithObject(const ListDataPtr& record, bool render) {
    if (!record) return;
    if (!record->displayObject) {
        addItem(record, render);
        return;
    }
    const auto& row = record->displayObject;
    // Must be asked before the push: afterwards datas.back() is the new record, and the answer
    // would be about the wrong row.
    const bool followsShown = lastRecordShown();
    datas.push_back(record);
    link(row, record);
    if (!render) {
        if (row->parent()) park(row);
        return;
    }
    if (datas.size() == 1) {
        initRender();
        return;
    }
    // Below the last row only when that row is the record before it.
    if (followsShown)
        listItems->addItemAtBottom(row, record->gap);
    else
        park(row);
    updateRender(false);
}

void NewList::updateItem(const engine::ObjectPtr& row) {
    auto at = rowIndex(row);
    if (!at) return;
    listItems->updateItem(std::max<std::size_t>(*at, 2));
    updateRender(false);
}

bool NewList::insertItemAbove(const engine::ObjectPtr& row, const ListDataPtr& record) {
    auto at = rowIndex(row);
    auto di = recordIndexOfRow(row);
    if (!at || !di || !record) return false;
    // di counts from 1, so begin() + di is the slot just after the row's own record: for record 3
    // the new one becomes record 4. The bar gets it at the matching place, *at + 1.
    datas.insert(datas.begin() + static_cast<std::ptrdiff_t>(*di), record);
    if (!record->displayObject && record->onRender) record->displayObject = record->onRender();
    if (!record->displayObject) return false;
    link(record->displayObject, record);
    listItems->addItemAtIndex(record->displayObject, record->gap, *at + 1);
    return true;
}

// Changes the records only; the row appears when the window next reaches it. With 5 records, index
// 0 becomes 1 and index 9 becomes 6.
void NewList::addItemAtIndex(const ListDataPtr& record, std::size_t index) {
    if (!record) return;
    const std::size_t i = std::clamp<std::size_t>(index, 1, datas.size() + 1);
    datas.insert(datas.begin() + static_cast<std::ptrdiff_t>(i - 1), record);
}

bool NewList::changeItemIndex(const engine::ObjectPtr& row, int step, bool silent) {
    auto di = recordIndexOfRow(row);
    if (!di) return false;
    const long to = static_cast<long>(*di) + step;
    if (to < 1 || to > static_cast<long>(datas.size())) return false;
    // Held by value, since the move below shifts what each slot of datas contains.
    auto record = datas[*di - 1];
    moveInList(datas, static_cast<std::size_t>(to),
               [&](const ListDataPtr& d) { return d == record; });
    if (!rowIndex(row)) return true;
    // Its place among the shown rows, counted from the first shown record.
    std::size_t first = static_cast<std::size_t>(to);
    for (const auto& r : listItems->items)
        if (r.object != row)
            if (auto i = recordIndexOfRow(r.object)) first = std::min(first, *i);
    // With records 4 to 8 shown, moving 6 by +2 gives to = 8 and first = 4, so the row takes place
    // 5 of 5. Moving it to 2 makes first 2 and the place 1. The clamp keeps the place among the
    // shown rows.
    const long pos = std::clamp<long>(to - static_cast<long>(first) + 1, 1,
                                      static_cast<long>(listItems->items.size()));
    listItems->setItemIndex(row, static_cast<std::size_t>(pos), silent);
    return true;
}

// Takes the record out of datas but keeps the row, parked in the hidden group. The bar is only
// touched if the row is in it.
void NewList::removeItem(const engine::ObjectPtr& row) {
    auto di = recordIndexOfRow(row);
    if (!di) return;
    datas.erase(datas.begin() + static_cast<std::ptrdiff_t>(*di - 1));
    if (rowIndex(row)) listItems->removeItem(row, true);
    park(row);
}

void NewList::removeItemAtIndex(std::size_t index) {
    if (index < 1 || index > datas.size()) return;
    auto record = datas[index - 1];
    if (!record->displayObject) return;
    cancelGlide();
    // Own references to record and row: the erase drops the list's, and both are still used below.
    auto row = record->displayObject;
    datas.erase(datas.begin() + static_cast<std::ptrdiff_t>(index - 1));
    if (auto at = rowIndex(row)) {
        // Measured while the row is still in the bar. A row 80 high with a gap of 10 pulls the
        // rows after it up by 90.
        const float closed = row->contentBounds().height() + record->gap;
        listItems->removeItemAtIndex(*at, false);
        // After the removal the next row sits at the same index, so the loop starts at *at and not
        // one further.
        for (std::size_t p = *at; p <= listItems->items.size(); ++p)
            listItems->items[p - 1].object->y -= closed;
    }
    rowData_.erase(row.get());
    row->removeSelf();
    updateRender(true);
}

void NewList::removeAllItem() {
    // Coasting and glides both move the bar, so they end before its rows and its y are reset.
    stop();
    cancelGlide();
    datas.clear();
    listItems->removeAllItem();
    // Parked rows go too: a refilled list never shows an old row, and a
    // list refilled again and again does not pile them up.
    tempGroup->removeAllChildren();
    rowData_.clear();
    listItems->y = 0;
    hint_ = 0;
}

// The render window

void NewList::initRender() {
    if (!listItems->items.empty()) return;  // shown already
    for (const auto& record : datas) {
        auto row = build(record);
        listItems->addItemAtBottom(row, record->gap);
        // Checked after adding, so the row that crosses downLimit is still shown and the window is
        // covered to its edge.
        if (!renderAll && bottomOf(*row) > downLimit) break;
    }
    if (listItems->items.empty()) return;
    // align() puts the bar at its final place; scrollFrom then sets it back to this y and glides
    // there. With any other alignDirection the bar stays where it is.
    const float was = listItems->y;
    if (alignDirection == "top") {
        align(*listItems, {.top = alignTop});
    } else if (alignDirection == "bottom") {
        align(*listItems, {.bottom = alignBottom});
    } else {
        return;
    }
    scrollFrom(was, kInitGlideMs);
}

// Moves the window by at most one row at each end per call, so callers repeat it as the bar moves.
// `down` means the rows travel down: one may be added on top and one dropped at the bottom.
bool NewList::updateRender(bool down) {
    if (renderAll || listItems->items.empty()) return false;
    float up = upLimit, low = downLimit;
    // Fast scrolling widens the window on the side where rows are about to enter. At height 480
    // with the default limits, up goes from -720 to -1440 and low from 1200 to 1920, 720 more
    // either way.
    if (velocity > kFastVelocity) up = 2 * upLimit;
    if (velocity < -kFastVelocity) low = 2 * downLimit - kit::contentHeight();
    bool added = false;
    if (down) {
        if (topOf(*firstRow()) > up) added = renderFirstItem();
        if (bottomOf(*lastRow()) > low) deRenderLastItem();
        return added;
    }
    // Here a dropped row counts as a change too, so scrollToBottom goes on. The size check leaves
    // a row for lastRow() below.
    if (topOf(*firstRow()) <= up && listItems->items.size() > 1) {
        deRenderFirstItem();
        added = true;
    }
    if (bottomOf(*lastRow()) <= low) added = renderLastItem();
    return added;
}

bool NewList::renderFirstItem() {
    auto first = firstRow();
    if (!first) return false;
    auto at = recordIndexOfRow(first);
    if (!at || *at <= 1) return false;
    // The record before position *at: for a first row at position 5 this is datas[3], the fourth
    // record.
    const auto& record = datas[*at - 2];
    listItems->addItemAtTop(build(record), record->gap);
    return true;
}

bool NewList::renderLastItem() {
    auto last = lastRow();
    if (!last) return false;
    auto at = recordIndexOfRow(last);
    if (!at || *at >= datas.size()) return false;
    // *at counts from 1 and so is already the slot of the next record: after position 5 comes
    // datas[5], the sixth.
    const auto& record = datas[*at];
    listItems->addItemAtBottom(build(record), record->gap);
    return true;
}

void NewList::deRenderFirstItem() {
    if (listItems->items.size() <= 1) return;  // the only row stays
    // Fetched before the removal, after which firstRow() would be the next one.
    auto row = firstRow();
    listItems->removeItemAtIndex(1, false);
    park(row);
}

void NewList::deRenderLastItem() {
    if (listItems->items.size() <= 1) return;
    auto row = lastRow();
    listItems->removeItemAtIndex(listItems->items.size(), false);
    park(row);
}

// Programmatic scrolling

void NewList::cancelGlide() {
    if (currentTransition) Easing::cancel(currentTransition);
    currentTransition = 0;
}

void NewList::glide(float from, float to, double timeMs, std::function<void()> onDone) {
    std::weak_ptr<NewList> weak = selfAs<NewList>();
    // The sign of the way tells updateRender at which end rows will enter; it stays fixed for the
    // whole glide.
    auto target = std::make_shared<BarGlide>(weak, to - from > 0);
    currentTransition = Easing::to(target, {.values = {{"y", to}},
                                            .time = timeMs,
                                            .transition = Easing::outExpo,
                                            .onComplete = [weak, onDone = std::move(onDone)] {
                                                // Cleared before onDone runs, so a new glide started
                                                // in there keeps its id.
                                                if (auto l = weak.lock()) l->currentTransition = 0;
                                                if (onDone) onDone();
                                            }});
}

// Expects the bar to be at its destination already. If it was aligned to 0 and y is -300, it jumps
// back to -300 and glides to 0.
void NewList::scrollFrom(float y, double timeMs, std::function<void()> onDone) {
    cancelGlide();
    const float to = listItems->y;
    listItems->y = y;
    glide(y, to, timeMs, std::move(onDone));
}

void NewList::scrollBy(float dy, double timeMs, std::function<void()> onDone) {
    // A coasting list would go on moving the bar each frame, against the jump or glide set here.
    stop();
    cancelGlide();
    if (timeMs <= 0) {
        listItems->y += dy;
        updateRender(dy > 0);
        if (onDone) onDone();
        return;
    }
    glide(listItems->y, listItems->y + dy, timeMs, std::move(onDone));
}

void NewList::scrollToTop() {
    stop();
    cancelGlide();
    // Each pass aligns the rows at hand, then may add one above them, which moves the top away
    // again; the loop ends when nothing is added. The guard limits it to datas.size() + 2 passes.
    for (std::size_t guard = 0; guard <= datas.size() + 1 && !listItems->items.empty(); ++guard) {
        align(*listItems, {.top = alignTop});
        if (!updateRender(true)) break;
    }
}

void NewList::scrollToBottom() {
    stop();
    cancelGlide();
    // The same walk towards the end: align to the bottom, let the window move on by a row, and
    // repeat until it reports no change.
    for (std::size_t guard = 0; guard <= datas.size() + 1 && !listItems->items.empty(); ++guard) {
        align(*listItems, {.bottom = alignBottom});
        if (!updateRender(false)) break;
    }
}

// Touch

bool NewList::onTouchReceive(engine::TouchEvent& event) {
    // A disabled list swallows the touch, so nothing behind it reacts.
    if (disabled) return true;
    if (listItems->items.empty()) return false;  // nothing to scroll: let it through
    switch (event.phase) {
        case engine::TouchPhase::Began:
            onPress(event);
            break;
        case engine::TouchPhase::Moved:
            // Moves and releases count only after a press that took focus, so a finger sliding in
            // from outside does not scroll.
            if (focus) onDrag(event);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (focus) onRelease(event);
            break;
    }
    return true;
}

bool NewList::onTouch(engine::TouchEvent& event) {
    if (disabled) return true;
    if (listItems->items.empty()) return false;
    return Widget::onTouch(event);
}

bool NewList::onPress(engine::TouchEvent& event) {
    // A second press may come without a release in between; the old tracker must go, or two would
    // measure at once.
    if (tracking_) tracking_->remove();
    touchId_ = event.id;
    // With the focus set, the rest of this touch comes to the receiver even when the finger leaves
    // it.
    if (auto* in = input()) in->setFocus(touchReceiver, event.id);
    focus = true;
    focusPosX = event.x;
    focusPosY = event.y;
    lastMoved = event.y;
    firstTouch = true;
    shifting = draging = false;
    trackerX0 = tracker->x;
    prevTime = nowMs();
    cancelHold();

    // A press catches a gliding list where it is.
    if (gliding_) gliding_->remove();
    // Fresh starting points, so the first velocity sample does not include movement from before
    // the press.
    prevY = listItems->y;
    trackerX = tracker->x;
    std::weak_ptr<NewList> weak = selfAs<NewList>();
    tracking_ = FrameListener::add([weak](const engine::FrameEvent& f) {
        if (auto l = weak.lock()) l->trackVelocity(f);
    });

    pressTarget = nullptr;
    engine::ObjectPtr hit;
    // Layers are searched from top to bottom, and the first shown child under the finger wins.
    for (const auto& layer : {listItems->topLayer, listItems->itemGroup, listItems->bottomLayer}) {
        for (const auto& c : layer->children())
            if (shown(c) && isWithinBounds(*c, event.x, event.y)) {
                hit = c;
                break;
            }
        if (hit) break;
    }
    if (hit) {
        if (dynamic_cast<HoldHandler*>(hit.get())) {
            std::weak_ptr<engine::DisplayObject> row = hit;
            // A copy, because the timer fires after this call has returned and the event reference
            // is gone.
            engine::TouchEvent press = event;
            timerHoldItem = timer::performWithDelay(kHoldMs, [weak, row, press]() mutable {
                auto l = weak.lock();
                auto r = row.lock();
                if (!l || l->isDestroyed() || !r) return;
                l->timerHoldItem = {};
                auto* hold = dynamic_cast<HoldHandler*>(r.get());
                // A hold that was handled ends the gesture at once, as if the finger had lifted;
                // the real release then finds no focus and does nothing.
                if (hold && hold->onHold(press) && l->focus) l->onRelease(press);
            });
        }
        if (auto* w = dynamic_cast<Widget*>(hit.get())) {
            w->onPress(event);
            pressTarget = hit;
        }
    }
    dispatchEvent({.name = "listFocus"});
    return true;
}

bool NewList::onDrag(engine::TouchEvent& event) {
    if (!focus) return true;
    const float dx = event.x - focusPosX, dy = event.y - focusPosY;
    // The first move settles the direction for the whole gesture: dx 12 and dy 5 shift, while
    // equal distances scroll. With disableShift it scrolls in any case.
    if (firstTouch) {
        firstTouch = false;
        if (!disableShift && std::abs(dx) > std::abs(dy))
            shifting = true;
        else
            draging = true;
    }
    if (shifting) {
        // The hidden tracker carries the sideways offset, from which trackVelocity works out
        // velocityX.
        tracker->x = trackerX0 + dx;
        dispatchEvent({.name = "listShift", .delta = dx});
    } else {
        const float step = event.y - lastMoved;
        lastMoved = event.y;
        // The window is updated first, so a row entering the view is in place before the bar
        // moves.
        updateRender(step > 0);
        move(step);
    }
    if (shown(pressTarget))
        if (auto* w = dynamic_cast<Widget*>(pressTarget.get())) w->onDrag(event);
    return true;
}

bool NewList::onRelease(engine::TouchEvent& event) {
    if (!focus) return true;
    // Event listeners called below may drop the last other reference to the list; this one keeps
    // it alive to the end.
    auto keep = selfAs<NewList>();
    // Cleared before any callback, so a nested release returns at the top.
    focus = false;
    const float dx = event.x - focusPosX, dy = event.y - focusPosY;
    cancelHold();
    // Tracking ends here, which leaves velocity at its last sample as the starting speed for
    // autoScroll.
    if (tracking_) tracking_->remove();
    if (shifting) {
        shifting = false;
        dispatchEvent({.name = "listRelease", .delta = dx, .velocity = velocityX});
    } else if (draging) {
        draging = false;
        lastTime = nowMs();
        if (gliding_) gliding_->remove();
        std::weak_ptr<NewList> weak = keep;
        gliding_ = FrameListener::add([weak](const engine::FrameEvent& f) {
            if (auto l = weak.lock()) l->autoScroll(f);
        });
    }
    // Taken out of the member first, since the row's handler may change the list or start another
    // press.
    auto target = std::move(pressTarget);
    pressTarget = nullptr;
    if (shown(target) && isWithinBounds(*target, event.x, event.y))
        if (auto* w = dynamic_cast<Widget*>(target.get())) {
            // Travel of the limit or more on either axis marks the release as a scroll, so the row
            // can tell it from a tap.
            event.skipPerfrom = std::abs(dx) >= kSkipPerformPx || std::abs(dy) >= kSkipPerformPx;
            w->onRelease(event);
        }
    // Another object may have taken this touch meanwhile; its focus is left alone.
    if (auto* in = input(); in && in->focusOf(event.id) == touchReceiver)
        in->setFocus(nullptr, event.id);
    return true;
}

// Pulling past the first or last record is slowed by kResistance. Listeners get the distance
// really moved, and an empty detail when no end is reached.
void NewList::move(float dy) {
    float factor = 1;
    std::string limit;
    if (dy > 0 && firstRecordShown() && topOf(*firstRow()) > alignTop) {
        factor = kResistance;
        limit = "top";
    } else if (dy < 0 && lastRecordShown() && bottomOf(*lastRow()) < alignBottom) {
        factor = kResistance;
        limit = "bottom";
    }
    listItems->y += dy * factor;
    dispatchEvent({.name = "onMove", .delta = dy * factor, .detail = limit});
}

void NewList::trackVelocity(const engine::FrameEvent& frame) {
    double dt = frame.time - prevTime;
    // Two samples at the same time would divide by zero, so 1 stands in. Normally 32 units in a
    // step of 16 give a velocity of 2.
    if (dt == 0) dt = 1;
    prevTime += dt;
    velocity =
        std::clamp(static_cast<float>((listItems->y - prevY) / dt), -kMaxVelocity, kMaxVelocity);
    prevY = listItems->y;
    velocityX = static_cast<float>((tracker->x - trackerX) / dt);
    trackerX = tracker->x;
}

void NewList::autoScroll(const engine::FrameEvent& frame) {
    bool last = false;
    // Too slow to go on: this step moves by 0, yet still checks the ends below before the listener
    // is removed.
    if (std::abs(velocity) < kStopVelocity) {
        velocity = 0;
        last = true;
    }
    const double dt = frame.time - lastTime;
    lastTime = frame.time;
    // Friction applies once per frame, not per unit of time. With 0.9, a velocity of 2 and a step
    // of 16, the bar moves 1.8 * 16 = 28.8.
    velocity *= friction;
    move(static_cast<float>(velocity * dt));
    updateRender(velocity > 0);
    // updateRender leaves at least one row, but an onMove listener may have emptied the list.
    if (listItems->items.empty()) {
        stop();
        return;
    }
    const engine::Bounds rows = rowsBounds();
    // Rows that fit the view cannot scroll, so they spring back at once, to the bottom unless
    // alignDirection is "top".
    if (rows.height() <= alignBottom - alignTop) {
        springTo(alignDirection == "top");
        return;
    }
    if (firstRecordShown() && topOf(*firstRow()) > alignTop) {
        springTo(true);
        return;
    }
    if (lastRecordShown() && bottomOf(*lastRow()) < alignBottom) {
        springTo(false);
        return;
    }
    if (last && gliding_) gliding_->remove();
}

void NewList::springTo(bool top) {
    // Coasting must end before the glide starts, or both would move the bar.
    if (gliding_) gliding_->remove();
    const float was = listItems->y;
    if (top)
        align(*listItems, {.top = alignTop});
    else
        align(*listItems, {.bottom = alignBottom});
    dispatchEvent({.name = "onRevert", .detail = top ? "up" : "down"});
    scrollFrom(was, kSpringMs);
}

bool NewList::revertScroll(std::function<void()> onDone) {
    if (listItems->items.empty()) return false;
    const engine::Bounds rows = rowsBounds();
    // Stays unset when the rows already fill the view properly; then nothing moves and the result
    // is false.
    std::optional<bool> top;
    if (rows.height() < alignBottom - alignTop)
        top = alignDirection == "top";
    else if (firstRecordShown() && topOf(*firstRow()) > alignTop)
        top = true;
    else if (lastRecordShown() && bottomOf(*lastRow()) < alignBottom)
        top = false;
    if (!top) return false;
    const float distance = *top ? alignTop - rows.yMin : alignBottom - rows.yMax;
    dispatchEvent({.name = "onRevert", .detail = *top ? "up" : "down"});
    // The time grows with the distance: 120 at a content height of 480 takes 100 + 500 * 0.25 =
    // 225 ms.
    scrollBy(distance, 100 + 500 * std::abs(distance) / kit::contentHeight(), std::move(onDone));
    return true;
}

void NewList::stop() {
    if (tracking_) tracking_->remove();
    if (gliding_) gliding_->remove();
    tracking_.reset();
    gliding_.reset();
}

void NewList::cancelHold() {
    // Cancelled through the managed set, so its id is forgotten there too; the emptied handle
    // makes a second call harmless.
    if (timerHoldItem) timer::cancel(timerHoldItem);
    timerHoldItem = {};
}

void NewList::destroyTree() {
    // A second call ends here. Otherwise frame listeners, hold timer, glide and touch focus are
    // released while the tree still exists, and the base class takes it down last.
    if (isDestroyed()) return;
    stop();
    cancelHold();
    cancelGlide();
    if (auto* in = input(); in && focus && in->focusOf(touchId_) == touchReceiver)
        in->setFocus(nullptr, touchId_);
    pressTarget = nullptr;
    Widget::destroyTree();
}

}  // namespace zirvo
