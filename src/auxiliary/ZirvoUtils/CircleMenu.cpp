/*
 * Places items on a circle and turns it until a tapped item stands at the top. A press stops a
 * running turn, remembers the item under the finger and is passed on if that item is at the top;
 * the release then reaches the same item or starts an eased turn. The turn writes its angle
 * through RingAngle into setRotation, which places the items and keeps the angle in range.
 * currentTransition holds the running turn's id, 0 when there is none.
 */
#include "auxiliary/ZirvoUtils/CircleMenu.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The ring's angle as the kit's tweener sees it; the menu may go first.
class RingAngle : public EasingTarget {
  public:
    explicit RingAngle(std::weak_ptr<CircleMenu> menu) : menu_(std::move(menu)) {}
    std::optional<double> getField(const std::string& name) const override {
        auto m = menu_.lock();
        if (!m || name != "angle") return std::nullopt;
        return m->angle;
    }
    // Goes through setRotation, since writing the angle field alone would leave the items where
    // they are.
    void setField(const std::string& name, double value) override {
        if (auto m = menu_.lock(); m && name == "angle") m->setRotation(static_cast<float>(value));
    }

  private:
    std::weak_ptr<CircleMenu> menu_;
};

}  // namespace

std::shared_ptr<CircleMenu> CircleMenu::create(const CircleMenuParams& params) {
    auto m = std::make_shared<CircleMenu>();
    m->radius = params.radius;
    m->itemWidth = params.itemWidth;
    m->itemGroup = engine::Group::create();
    m->insert(m->itemGroup);
    // Not drawn, yet it takes every touch over the ring before the items do
    // (a widget's subtree takes touches at any alpha); hiding the menu hides
    // it from touches too.
    m->inputPlane = engine::Circle::create(params.radius + params.itemWidth / 2);
    m->inputPlane->alpha = 0;
    m->insert(m->inputPlane);
    // The plane is a child of the menu and holds this listener, so a strong pointer here would
    // form an ownership cycle and keep the menu alive.
    std::weak_ptr<CircleMenu> weak = m;
    m->inputPlane->addTouchListener([weak](engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    return m;
}

// Divides by the number of items, so it needs at least one. With 5 items, index 2 lies at 72 * 2 =
// 144 degrees.
float CircleMenu::angleOffsetOf(std::size_t index) const {
    return 360.0f / static_cast<float>(tableItem.size()) * static_cast<float>(index);
}

void CircleMenu::addItem(const engine::ObjectPtr& item) {
    if (!item) return;
    itemGroup->insert(0, item);
    tableItem.push_back(item);
    depthTable.push_back(item);
    itemAngles.assign(tableItem.size(), 0);
    if (tableItem.size() >= 2) setRotation(angle);
}

void CircleMenu::setRotation(float a) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative angle plus 360
    // can round to exactly 360, which the last check turns into 0.
    angle = std::fmod(a, 360.0f);
    if (angle < 0) angle += 360;
    if (angle >= 360) angle = 0;
    for (std::size_t k = 0; k < tableItem.size(); ++k) {
        const float polar = angle - 90 + angleOffsetOf(k);
        itemAngles[k] = polar;
        tableItem[k]->x = static_cast<float>(radius * std::cos(polar * kDegree));
        tableItem[k]->y = static_cast<float>(radius * std::sin(polar * kDegree));
    }
}

void CircleMenu::showItem(std::function<void()> callback) {
    auto& tweens = engine::Runtime::get().tweens();
    const std::size_t n = tableItem.size();
    for (std::size_t k = 0; k < n; ++k) {
        const engine::ObjectPtr& item = tableItem[k];
        // The present place and scale are the goals of the growth, so they are read before being
        // overwritten; the items should be at rest when this is called.
        const float restX = item->x, restY = item->y;
        const float sx = item->xScale, sy = item->yScale;
        item->x = item->y = 0;
        item->xScale = item->yScale = 0.1f;
        engine::TweenParams grow;
        grow.x = restX;
        grow.y = restY;
        grow.xScale = sx;
        grow.yScale = sy;
        grow.time = 300;
        const bool last = k + 1 == n;
        std::weak_ptr<engine::DisplayObject> weak = item;
        grow.onComplete = [weak, sx, last, callback] {
            auto o = weak.lock();
            if (!o) return;
            engine::TweenParams settle;
            settle.xScale = settle.yScale = sx;
            settle.time = 100;
            if (last) settle.onComplete = callback;
            engine::Runtime::get().tweens().to(o, settle);
        };
        tweens.to(item, grow);
    }
}

engine::ObjectPtr CircleMenu::findChildrenAt(float x, float y) const {
    for (auto it = depthTable.rbegin(); it != depthTable.rend(); ++it)
        if (isWithinBounds(**it, x, y)) return *it;
    return nullptr;
}

engine::ObjectPtr CircleMenu::getNearestItem() const {
    // Items at the same height on screen differ only by rounding.
    constexpr float kSameHeight = 1e-3f;
    // With 4 items and the angle at 45, items 0 and 3 share the top height; the margin keeps
    // rounding from choosing between them, and item 0 wins.
    engine::ObjectPtr best;
    for (const auto& item : depthTable)
        if (!best || item->y < best->y - kSameHeight) best = item;
    return best;
}

void CircleMenu::easing(double time, double duration, double start, double change) {
    setRotation(static_cast<float>(Easing::outQuad(time, duration, start, change)));
}

float CircleMenu::polarAngleOf(const engine::TouchEvent& event) const {
    const engine::Point p = contentToLocal({event.x, event.y});
    // atan2 gives -180 to 180, so a touch straight above the centre comes out as -90 and is
    // returned as 270.
    float a = static_cast<float>(std::atan2(p.y, p.x) / kDegree);
    if (a < 0) a += 360;
    return a;
}

void CircleMenu::handTo(const engine::ObjectPtr& item, engine::TouchEvent& event) {
    // Works on a copy, so that setting the target leaves the ring's own event as it was.
    engine::TouchEvent e = event;
    if (auto w = std::dynamic_pointer_cast<Widget>(item)) {
        e.target = w;
        w->onTouch(e);
    } else {
        item->dispatchTouch(e);
    }
}

void CircleMenu::stopTurn() {
    if (currentTransition) Easing::cancel(currentTransition);
    currentTransition = 0;
}

void CircleMenu::destroyTree() {
    stopTurn();
    Widget::destroyTree();
}

bool CircleMenu::onPress(engine::TouchEvent& event) {
    // Stopping comes first, so that the hit test and the saved angles refer to a ring at rest.
    stopTurn();
    oldAngle = angle;
    engine::ObjectPtr item = findChildrenAt(event.x, event.y);
    if (item && item == getNearestItem()) handTo(item, event);
    touchedItem = item;
    startRotation = rotationFollower = polarAngleOf(event);
    gainFocus(event.id);
    dispatchEvent({.name = "startRotate"});
    return true;
}

bool CircleMenu::onDrag(engine::TouchEvent&) {
    return isFocused;
}

bool CircleMenu::onRelease(engine::TouchEvent& event) {
    releaseFocus();
    // Taken out before the touch is handed on, so an item's handler finds no press still pending.
    engine::ObjectPtr item = std::move(touchedItem);
    touchedItem = nullptr;
    if (!item) return true;
    if (item == getNearestItem()) {
        handTo(item, event);
        return true;
    }
    std::size_t index = 0;
    while (index < tableItem.size() && tableItem[index] != item)
        ++index;
    if (index == tableItem.size()) return true;
    const float n = static_cast<float>(tableItem.size());
    const float step = 360.0f / n;
    // The turn that brings the item to the top, taken the short way. With 4 items, angle 0 and
    // index 1, d is 270, then -90; the goal is -90 and the turn lasts 250 + 5 * 90 = 700 ms. The
    // goal stays unwrapped, as 270 would send the tween the long way.
    float d = 360 - angleOffsetOf(index) - angle;
    if (std::fabs(d) > 180) d += d > 0 ? -360 : 360;
    // The nearest whole step; halfway goes to the lower one.
    const float goal = std::ceil((angle + d) / step - 0.5f) * step;
    const double time = kTurnMs + kTurnMsPerDegree * std::fabs(d);
    std::weak_ptr<CircleMenu> weak = selfAs<CircleMenu>();
    EasingParams turn;
    turn.values = {{"angle", goal}};
    turn.time = time;
    turn.transition = Easing::outQuad;
    turn.onComplete = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->currentTransition = 0;
        self->dispatchEvent({.name = "stopRotate"});
    };
    currentTransition = Easing::to(std::make_shared<RingAngle>(weak), turn);
    return true;
}

}  // namespace zirvo
