/*
 * Keeps two places for each item of a stack, folded and unfolded, and moves the items between them
 * on a tap. Both places are worked out once, in addItem, from the item's bounds and the entry
 * before it, so an item should have its final size when added. performAction flips the mode and
 * counts the tweens it starts; inTransition holds off further taps until that count is back at 0.
 */
#include "auxiliary/ZirvoUtils/CollapseComponent.h"

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ListViewBase.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

std::shared_ptr<CollapseComponent> CollapseComponent::create(
    const CollapseComponentParams& params) {
    auto c = std::make_shared<CollapseComponent>();
    const std::string& d = params.direction;
    if (d == "up") {
        c->dy_ = -1;
    } else if (d == "down") {
        c->dy_ = 1;
    } else if (d == "left") {
        c->dx_ = -1;
    } else if (d == "right") {
        c->dx_ = 1;
    } else {
        throw WidgetError("CollapseComponent: unknown direction '" + d + "'");
    }
    const float ds = kit::deviceScale();
    c->direction = d;
    c->gap = params.gap;
    c->deltaCollapseX = params.deltaCollapseX.value_or(10 * ds);
    c->deltaCollapseY = params.deltaCollapseY.value_or(10 * ds);
    return c;
}

void CollapseComponent::addItem(const engine::ObjectPtr& item) {
    if (!item) return;
    insert(0, item);
    // The number of items already in the stack sets the folded offset: the third item of an "up"
    // stack with a step of 10 lies at y = -20, the first at 0.
    const float k = static_cast<float>(tableItem.size());
    CollapseItem entry{item};
    entry.collapseX = k * dx_ * deltaCollapseX;
    entry.collapseY = k * dy_ * deltaCollapseY;
    // Unfolded, each item's leading edge lies `gap` past the trailing edge
    // of the one before, so items of any size sit edge to edge.
    const engine::Bounds own = boundsInParent(*item);
    const float left = own.xMin - item->x, right = own.xMax - item->x;
    const float top = own.yMin - item->y, bottom = own.yMax - item->y;
    if (!tableItem.empty()) {
        const CollapseItem& prev = tableItem.back();
        const engine::Bounds p = boundsInParent(*prev.object);
        const float pLeft = p.xMin - prev.object->x, pRight = p.xMax - prev.object->x;
        const float pTop = p.yMin - prev.object->y, pBottom = p.yMax - prev.object->y;
        // For direction "right", gap 5 and two centred items 40 wide, the second gets 0 + 20 + 5 +
        // 20 = 45: its left edge is at 25, 5 past the first one's right edge at 20.
        entry.expandX = dx_ > 0   ? prev.expandX + pRight + gap - left
                        : dx_ < 0 ? prev.expandX + pLeft - gap - right
                                  : 0;
        entry.expandY = dy_ > 0   ? prev.expandY + pBottom + gap - top
                        : dy_ < 0 ? prev.expandY + pTop - gap - bottom
                                  : 0;
    }
    item->x = entry.collapseX;
    item->y = entry.collapseY;
    tableItem.push_back(entry);
}

bool CollapseComponent::performAction(engine::TouchEvent&) {
    if (inTransition) return true;
    mode = 1 - mode;
    inTransition = true;
    moving_ = 0;
    std::weak_ptr<CollapseComponent> weak = selfAs<CollapseComponent>();
    auto& tweens = engine::Runtime::get().tweens();
    for (const auto& entry : tableItem) {
        if (entry.object->isDestroyed()) continue;
        engine::TweenParams p;
        p.x = mode == 1 ? entry.expandX : entry.collapseX;
        p.y = mode == 1 ? entry.expandY : entry.collapseY;
        p.time = kMoveMs;
        p.easing = engine::easing::inQuad;
        p.onComplete = [weak] {
            auto self = weak.lock();
            if (self && --self->moving_ == 0) self->inTransition = false;
        };
        // Counts just the tweens that were really started, as each of these lowers the count when
        // it completes.
        if (tweens.to(entry.object, p)) ++moving_;
    }
    // With nothing to move, no completion would come to clear the flag, and later taps would be
    // ignored.
    if (moving_ == 0) inTransition = false;
    return true;
}

}  // namespace zirvo
