/*
 * A vertical list of rows that scrolls by touch, with an optional header, a pull-to-refresh
 * indicator and hiding of far-off rows. Touches reach the list through an invisible plane: a press
 * records the start point, each drag sets the scroll from it, and the release flings, settles back
 * or starts a refresh. Scroll 0 is the top and minus getMaxScroll the bottom; positive values mean
 * the list is pulled down past its top. Code that changes the rows takes the ender out first and
 * puts it back once the plane's size is known.
 */
#include "auxiliary/ZirvoUtils/ListViewBackup.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/WidgetGroup.h"
#include "engine/runtime/Runtime.h"

namespace zirvo::ListViewBackup {

void load() {
    publishClass(ListView::classOf());
}

std::shared_ptr<ListView> ListView::create(const ListViewParams& params) {
    auto list = std::make_shared<ListView>();
    list->takeParams(params);

    float headerWidth = 1;
    if (params.header) {
        list->header = params.header;
        list->insert(list->header);
        WidgetGroupUtils::addInputBlocker(list->header);
        const engine::Bounds b = boundsInParent(*list->header);
        list->headerY = b.yMax;
        headerWidth = std::max(headerWidth, b.width());
    }
    // Rows start below the header's lower edge; removeAllItem uses the same offset for its new
    // column.
    list->startYOffset = list->headerY;

    // Not drawn but touchable (a widget's subtree takes touches at any
    // alpha), over the rows like the first version's plane; its touches go
    // to the list, as do those on the list's own children.
    auto plane = engine::Rect::create(1, 1);
    plane->anchorY = 0;
    plane->alpha = 0;
    plane->xScale = headerWidth;
    // The list owns the plane and the plane owns this listener, so a strong pointer here would
    // form a cycle and the list would never be freed.
    std::weak_ptr<ListView> weak = list;
    plane->addTouchListener([weak](engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    list->inputPlane = plane;
    list->build(*params.viewableHeight, params.gap, params.ender);
    // Raised after build, so that rows scrolling up pass behind the header and not over it.
    if (list->header) list->header->toFront();

    // An invisible marker that trails the finger during a drag; its distance from the finger at
    // release serves as the measure of speed.
    list->followItem = engine::Circle::create(1);
    list->followItem->isVisible = false;
    list->insert(list->followItem);
    if (params.createTextLoad) list->createTextLoading();
    return list;
}

void ListView::createTextLoading() {
    const float ds = kit::deviceScale();
    load = engine::Group::create();
    load->isVisible = false;
    insert(load);
    load->toBack();
    // Centred over the rows, which the column centres on x 0.
    load->x = 0;
    arrow = TextureManager::getSprite("mui_ten_cap_nhat.png");
    arrow->x = -200 * ds;
    text1 = TextureManager::getSprite("keo_de_cap_nhat.png");
    // Both prompts share one place, since scrolled shows at most one of them at a time.
    text1->x = 50 * ds;
    text2 = TextureManager::getSprite("tha_de_cap_nhat.png");
    text2->x = 50 * ds;
    text2->isVisible = false;
    text3 = TextureManager::getSprite("dang_cap_nhat.png");
    text3->x = 0;
    for (const auto& s : {arrow, text1, text2, text3})
        load->insert(s);
    // The height is read before the spacer goes in, so it covers the sprites alone: sprites 60
    // high with ds 1 give a spacer of 80.
    auto spacer = engine::Rect::create(5, load->height() + 20 * ds);
    spacer->isVisible = false;
    load->insert(spacer);
    spacer->y = 0;
    isLoading = false;
    oldScroll = 0;
}

void ListView::setMaskVer2(const engine::MaskPtr& mask, float width, float height, float xScale,
                           float yScale) {
    // The mask sits on the group around the column, not on the column itself, so it survives
    // removeAllItem replacing the column. Its centre is half the given size: 300 by 400 puts it at
    // (150, 200).
    itemGroupWithMask->mask = mask;
    itemGroupWithMask->maskX = width / 2;
    itemGroupWithMask->maskY = height / 2;
    itemGroupWithMask->maskScaleX = xScale;
    itemGroupWithMask->maskScaleY = yScale;
}

// Appends a row and drops the first one, so a list that already has rows keeps its count; an empty
// list just gains the row. A null row changes nothing.
void ListView::addItemWithRemove(const engine::ObjectPtr& row, float extraGap) {
    if (!row) return;
    takeEnderOut();
    if (itemGroup->numChildren() > 0) {
        engine::ObjectPtr first = itemGroup->child(0);
        // Measured while the row is still in the column. With a first row 80 high and a gap of 10,
        // the remaining rows move up by 90.
        const float shift = boundsInParent(*first).height() + gap;
        itemGroup->removeItem(first);
        first->removeSelf();
        for (const auto& r : itemGroup->children())
            r->y -= shift;
    }
    itemGroup->addItem(row, extraGap);
    ListSize plane = planeSize();
    // The width only grows, so a narrow new row does not shrink the touch area; the height follows
    // the column.
    plane.width = std::max(plane.width, rowSize(*row).width);
    plane.height = itemGroup->height();
    putEnderBack(plane);
}

// Swaps the whole column for an empty one. The plane keeps its width but drops to height 1, and
// any running settle is stopped so that it does not go on moving a list that has been emptied.
void ListView::removeAllItem() {
    takeEnderOut();
    setPlaneSize({planeSize().width, 1});
    stopSettle();
    itemGroup->removeSelf();
    itemGroup = ListColumn::create(gap);
    itemGroupWithMask->insert(itemGroup);
    itemGroup->y = startYOffset;
    putEnderBack(planeSize());
    isOnTouch = false;
}

float ListView::getMaxScroll() const {
    const float headerHeight = header ? header->contentBounds().height() : 0;
    // How far the list can scroll up. A plane of 900 with a header of 100 in a view of 600 gives
    // 400, so resting scrolls lie between -400 and 0; content shorter than the view gives 0.
    return std::max(0.0f, inputPlane->contentBounds().height() + headerHeight - viewable);
}

void ListView::setScrollWithTime(float position, std::optional<double> time,
                                 engine::EasingFunction) {
    std::weak_ptr<ListView> weak = selfAs<ListView>();
    settle(position, time.value_or(kSettleMs), engine::easing::outQuad, [weak] {
        auto self = weak.lock();
        // The touch state ends only when the movement does, and not while a slide is still on. The
        // list may be gone by then, hence the weak pointer.
        if (self && !self->isOnSlide) self->isOnTouch = false;
    });
}

void ListView::scrolled(float s) {
    if (!load) return;
    const float ds = kit::deviceScale();
    const float release = kReleaseToRefresh * ds, show = kShowIndicator * ds;
    auto turnArrow = [&](float to) {
        auto& tweens = engine::Runtime::get().tweens();
        // A turn still running is cancelled first, or two tweens would drive the same rotation.
        tweens.cancel(arrowTurn_);
        engine::TweenParams p;
        p.rotation = to;
        p.time = kArrowMs;
        arrowTurn_ = tweens.to(arrow, p);
    };
    bool shown = false;
    if (!isLoading) {
        if (s >= release) {
            shown = arrow->isVisible = text2->isVisible = true;
            text1->isVisible = text3->isVisible = false;
            // Turns only on the step that crosses the threshold. If release were 100, going from
            // 90 to 105 starts the turn, and going on to 110 does not restart it.
            if (oldScroll < release) turnArrow(180);
        } else if (s > show) {
            shown = arrow->isVisible = text1->isVisible = true;
            text2->isVisible = text3->isVisible = false;
            if (oldScroll >= release) turnArrow(0);
        }
    } else if (s >= show) {
        shown = text3->isVisible = true;
        arrow->isVisible = text1->isVisible = text2->isVisible = false;
    }
    load->isVisible = shown;
    // Placed anew at each shown step, because the plane's top edge, which it hangs 20 * ds above,
    // moves with the scroll.
    if (shown) align(*load, {.bottom = inputPlane->contentBounds().yMin - 20 * ds});
    oldScroll = s;
}

bool ListView::onPress(engine::TouchEvent& event) {
    // A press stops a fling or a settle where it is.
    stopSettle();
    auto& tweens = engine::Runtime::get().tweens();
    tweens.cancel(follow_);
    isOnTouch = true;
    touchedItem = noItemHandler ? nullptr : rowAt(event.x, event.y);
    if (touchedItem) {
        // The row gets a copy, so what it changes in the event does not reach the list's own
        // handling below.
        engine::TouchEvent e = event;
        if (auto w = std::dynamic_pointer_cast<Widget>(touchedItem))
            w->onPress(e);
        else
            touchedItem->dispatchTouch(e);
    }
    // The marker starts level with the finger, so a press without movement has no lag at release.
    followItem->y = contentToLocal({event.x, event.y}).y;
    gainFocus(event.id);
    startDragY = event.y;
    startScroll = getScroll();
    return true;
}

bool ListView::onDrag(engine::TouchEvent& event) {
    if (!isFocused) return false;
    isOnTouch = true;
    const float d = event.y - startDragY;
    auto& tweens = engine::Runtime::get().tweens();
    tweens.cancel(follow_);
    engine::TweenParams p;
    p.y = contentToLocal({event.x, event.y}).y;
    p.time = kFollowMs;
    follow_ = tweens.to(followItem, p);
    scrollDirection = directionOf(d);
    // Counted from the press and not from the last event, so skipped events add no error: a start
    // scroll of -200 and a finger moved from 500 to 460 give -240.
    setScroll(startScroll + d, noDeltaScroll);
    if (std::fabs(d) > dragTolerance && touchedItem) cancelRowPress(event);
    return isFocused;
}

bool ListView::onRelease(engine::TouchEvent& event) {
    if (!isFocused) return false;
    releaseFocus();
    dispatchEvent({.name = "onRelease"});
    const float ds = kit::deviceScale();
    // Taken before anything below can move the list, as both points are in its local coordinates.
    const float lag = std::fabs(contentToLocal({event.x, event.y}).y - followItem->y);
    if (load) {
        if (!isLoading) {
            if (getScroll() >= kReleaseToRefresh * ds) {
                // Set before the event goes out, so a listener that clears it at once is not
                // overruled. While it stays true, further releases send no second releaseUpdate.
                isLoading = true;
                dispatchEvent({.name = "releaseUpdate"});
            }
            engine::Runtime::get().tweens().cancel(arrowTurn_);
            arrow->rotation = 0;
        }
        load->isVisible = false;
    }
    const bool toRow = releaseToRow(event);
    const float s = getScroll(), m = getMaxScroll();
    // A fling needs a fast finger, a known direction and a scroll strictly inside the range. At
    // scroll -200 with a lag of 80 and direction -1 the target is -280, reached in kSettleMs + 80
    // ms.
    if (lag > kFlingLag * ds && -m < s && s < 0 && scrollDirection && *scrollDirection != 0) {
        const double time = kSettleMs + lag;
        setScrollWithTime(*scrollDirection < 0 ? s - lag : s + lag, time);
        scrollDirection.reset();
        return !toRow;
    }
    // Outside the range the list returns to the nearer end: with m = 400, a scroll of -430 settles
    // at -400. Inside it nothing moves, so the touch state is cleared here and not by the settle's
    // end.
    if (s > 0) {
        setScrollWithTime(0, kSettleMs);
        scrollDirection.reset();
    } else if (s < -m) {
        setScrollWithTime(-m, kSettleMs);
        scrollDirection.reset();
    } else if (!isOnSlide) {
        isOnTouch = false;
    }
    return !toRow;
}

void ListView::checkViewItem(const engine::ObjectPtr& row) {
    if (!row) return;
    const float h = kit::contentHeight();
    const float rowHeight = row->contentBounds().height();
    const float y = row->localToContent({0, 0}).y;
    // The visible band reaches a fifth of the screen height beyond each edge, and the test takes
    // the row's origin as its middle. With h = 1000 and a row 100 high, it is shown for y from
    // -250 to 1250.
    row->isVisible = !(y < -(rowHeight / 2) - h / 5 || y > rowHeight / 2 + 6 * h / 5);
}

void ListView::checkView() {
    const float h = kit::contentHeight();
    const float top = -h / 5, bottom = 6 * h / 5;
    const auto& rows = itemGroup->children();
    const std::size_t n = rows.size();
    // An unset direction counts as not down, so the walk then starts at the last row.
    const bool down = scrollDirection == 1;
    // Walks from the end the list moves away from: rows short of the band
    // are hidden, the band's rows shown, everything past it hidden.
    auto row = [&](std::size_t k) -> engine::DisplayObject& { return *rows[down ? k : n - 1 - k]; };
    auto before = [&](const engine::Bounds& b) { return down ? b.yMax < top : b.yMin > bottom; };
    auto beyond = [&](const engine::Bounds& b) { return down ? b.yMin > bottom : b.yMax < top; };
    std::size_t k = 0;
    for (; k < n; ++k) {
        engine::DisplayObject& r = row(k);
        if (!before(r.contentBounds())) break;
        r.isVisible = false;
    }
    if (k < n) row(k++).isVisible = true;
    for (; k < n; ++k) {
        engine::DisplayObject& r = row(k);
        const bool past = beyond(r.contentBounds());
        r.isVisible = !past;
        // This row is hidden already; the loop below hides the rest without measuring them, which
        // relies on the rows being stored in their order on screen.
        if (past) {
            ++k;
            break;
        }
    }
    for (; k < n; ++k)
        row(k).isVisible = false;
}

}  // namespace zirvo::ListViewBackup
