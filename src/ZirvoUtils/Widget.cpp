/*
 * Gives display groups touch handling, named looks, an attention pulse, events and placement
 * helpers. Touches enter at onTouch, which restarts the idle clock, ends the pulse and passes the
 * event on by phase. Focus is recorded in the input, in each widget's heldTouches_ and in a
 * process-wide registry, and the focus methods differ in which of these they update. The pulse
 * runs from a frame listener that starts two chained tweens, sharing lastAction, countEffect and
 * busyEffect with them.
 */
#include "ZirvoUtils/Widget.h"

#include <iterator>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/KitMetrics.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

// The idle time before the first pulse; attentionFrame lengthens it for the second.
constexpr double kAttentionStepMs = 5000;
constexpr float kAttentionAlpha = 0.5f;
constexpr double kAttentionHalfMs = 2000;
constexpr int kAttentionPulses = 2;

// Null when there is no current app; the focus methods then skip the input and still keep their
// own records.
engine::Input* input() {
    auto* app = engine::App::current();
    return app ? &app->input() : nullptr;
}

double nowMs() {
    return engine::Runtime::get().now();
}

}  // namespace

std::shared_ptr<Widget> Widget::create(bool noTouch) {
    return std::make_shared<Widget>(noTouch);
}

Widget::Widget(bool noTouch) {
    // However transparent, a visible widget takes its touches.
    hitsAtAnyAlpha = true;
    // The listener lives in this object and goes with it, so `this` is safe.
    if (!noTouch) addTouchListener([this](engine::TouchEvent& e) { return onTouch(e); });
}

Widget::~Widget() {
    if (timerListener_) timerListener_->remove();
}

// Others may still hold a pointer to a destroyed widget, which delays the destructor, so the frame
// listener and the event listeners are dropped here already.
void Widget::destroyTree() {
    if (isDestroyed()) return;
    engine::Group::destroyTree();
    if (timerListener_) timerListener_->remove();
    events_.disconnectAll();
}

// Touch

bool Widget::onTouch(engine::TouchEvent& event) {
    // Every phase counts as activity: it restarts the idle wait and switches attention off, not
    // just the pulse in progress.
    lastAction = nowMs();
    setAttention(false);
    switch (event.phase) {
        case engine::TouchPhase::Began:
            return onPress(event);
        case engine::TouchPhase::Moved:
            return onDrag(event);
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            return onRelease(event);
    }
    return false;
}

void Widget::simulateTouch() {
    // A handler of the first phase may drop the last outside reference; this one keeps the widget
    // alive for the second.
    auto keep = shared_from_this();
    const engine::Bounds b = contentBounds();
    engine::TouchEvent e;
    e.phase = engine::TouchPhase::Began;
    e.id = kSimulatedTouchId;
    e.x = e.xStart = b.xMin;
    e.y = e.yStart = b.yMin;
    e.time = nowMs();
    dispatchTouch(e);
    e.phase = engine::TouchPhase::Ended;
    dispatchTouch(e);
}

// Focus

std::map<engine::TouchId, std::weak_ptr<Widget>>& Widget::currentFocusedObject() {
    // Weak entries do not keep a widget alive, so one can outlast its widget until gainFocus
    // sweeps it out.
    static std::map<engine::TouchId, std::weak_ptr<Widget>> registry;
    return registry;
}

// Records the finger in the input, heldTouches_ and the registry. Taking over an id replaces the
// registry entry but leaves the former holder's own fields alone, which is why releasing checks
// who holds the finger now.
void Widget::gainFocus(engine::TouchId id) {
    auto self = selfAs<Widget>();
    if (auto* in = input()) in->setFocus(self, id);
    heldTouches_.insert(id);
    auto& registry = currentFocusedObject();
    // The loop head has no increment because erase already returns the next entry.
    for (auto it = registry.begin(); it != registry.end();)  // holders that have gone
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    registry[id] = self;
    touchId = id;
    isFocused = true;
}

// Frees a finger only if the input still gives it to this widget, so one taken over by another
// keeps its new holder. The registry is not touched here.
void Widget::dropFocus() {
    auto* in = input();
    const engine::DisplayObject* self = this;
    for (engine::TouchId id : heldTouches_)
        if (in && in->focusOf(id).get() == self) in->setFocus(nullptr, id);
    heldTouches_.clear();
    isFocused = false;
}

// The registry must be cleaned before dropFocus, which empties the very list of ids looked up
// here.
void Widget::releaseFocus() {
    if (!isFocused) return;
    auto& registry = currentFocusedObject();
    // Only entries that still name this widget: a container may have taken a
    // finger over since.
    auto forget = [&](engine::TouchId id) {
        auto it = registry.find(id);
        if (it == registry.end()) return;
        auto holder = it->second.lock();
        if (!holder || holder.get() == this) registry.erase(it);
    };
    for (engine::TouchId id : heldTouches_)
        forget(id);
    if (touchId) forget(*touchId);
    dropFocus();
}

// Gives the finger to the target without entering it in the registry or setting its touchId, so
// the registry goes on naming whichever widget it named before.
void Widget::gainFocusWithTarget(const std::shared_ptr<Widget>& target, engine::TouchId id) {
    if (!target) return;
    if (auto* in = input()) in->setFocus(target, id);
    target->heldTouches_.insert(id);
    target->isFocused = true;
}

void Widget::releaseFocusWithTarget(const std::shared_ptr<Widget>& target) {
    if (!target || !target->isFocused) return;
    target->dropFocus();
}

// Display states

void Widget::addDisplayStates(const std::vector<std::pair<std::string, engine::ObjectPtr>>& given) {
    for (const auto& [name, object] : given) {
        // Callers can pass optional looks straight through; a null one gets no entry, and asking
        // for it later counts as an unknown state.
        if (!object) continue;
        states[name] = object;
        insert(object);
        object->x = 0;
        object->y = 0;
    }
}

// The name is looked up before anything is hidden, so an unknown one throws with the current look
// intact.
void Widget::setDisplayState(const std::string& name) {
    auto it = states.find(name);
    if (it == states.end()) throw WidgetError("Unknown state:" + name);
    // Hiding everything before showing one matters because copyDisplayState can put the same
    // object under two names; shown inside the loop, it could be hidden again by its other name.
    for (auto& [n, object] : states)
        object->isVisible = false;
    it->second->isVisible = true;
    displayState = name;
}

bool Widget::showStateIfAny(const std::string& name) {
    if (states.count(name)) {
        setDisplayState(name);
        return true;
    }
    // insert tells whether the name is new, so each missing state is logged once per widget
    // however often it is asked for.
    if (missingStatesSaid_.insert(name).second)
        engine::logError(className() + ": Unknown state:" + name);
    return false;
}

// Both names share one object afterwards; nothing is cloned or inserted again.
void Widget::copyDisplayState(const std::string& from, const std::string& to) {
    auto it = states.find(from);
    if (it == states.end()) throw WidgetError("State " + from + " does not exist");
    auto object = it->second;
    states[to] = object;
}

// Attention

void Widget::setAttention(bool on) {
    if (!on) {
        // Since every touch calls this, returning early keeps an alpha set for other reasons from
        // being reset to 1.
        if (!attention) return;
        attention = false;
        if (timerListener_) timerListener_->remove();
        timerListener_.reset();
        // The tween is cancelled before alpha is restored, as a running one would go on changing
        // it.
        if (currentTransition) engine::Runtime::get().tweens().cancel(currentTransition);
        currentTransition = {};
        alpha = 1;
        countEffect = 0;
        busyEffect = false;
        return;
    }
    attention = true;
    countEffect = 0;
    lastAction = nowMs();
    // An active listener is reused, so repeated calls do not stack up; they only restart the pulse
    // count and the idle wait.
    if (timerListener_ && timerListener_->active()) return;
    std::weak_ptr<Widget> weak = selfAs<Widget>();
    timerListener_ = FrameListener::add([weak](const engine::FrameEvent& e) {
        auto w = weak.lock();
        if (w && !w->isDestroyed()) w->attentionFrame(e.time);
    });
}

void Widget::attentionFrame(double now) {
    if (!attention || busyEffect) return;
    // With a step of 5000 ms, the first pulse needs more than 5000 ms since lastAction. Its end
    // resets lastAction and countEffect is then 1, so the second needs more than 10000 ms from
    // there.
    if (now - lastAction <= (countEffect + 1) * kAttentionStepMs) return;
    // Set until the fade back up completes, so the frames in between cannot start another pulse.
    busyEffect = true;
    ++countEffect;
    std::weak_ptr<Widget> weak = selfAs<Widget>();
    engine::TweenParams down;
    down.alpha = kAttentionAlpha;
    down.time = kAttentionHalfMs;
    down.onComplete = [weak] {
        auto w = weak.lock();
        // Attention may have been switched off during the fade down; the fade up must not start
        // then.
        if (!w || !w->attention) return;
        engine::TweenParams up;
        up.alpha = 1;
        up.time = kAttentionHalfMs;
        up.onComplete = [weak] {
            auto w = weak.lock();
            if (!w) return;
            w->busyEffect = false;
            w->lastAction = nowMs();
            // After the last pulse the effect switches itself off, which also removes the frame
            // listener.
            if (w->countEffect == kAttentionPulses) w->setAttention(false);
        };
        w->currentTransition = engine::Runtime::get().tweens().to(w, up);
    };
    currentTransition = engine::Runtime::get().tweens().to(selfAs<Widget>(), down);
}

// Events

engine::Connection Widget::addEventListener(const std::string& name, WidgetListener fn) {
    if (!fn) return 0;
    // All event names share one signal, so each listener is wrapped in a filter for the name it
    // was added under.
    return events_.connect([name, fn = std::move(fn)](const WidgetEvent& e) {
        if (e.name == name) fn(e);
    });
}

bool Widget::removeEventListener(engine::Connection token) {
    return events_.disconnect(token);
}

void Widget::dispatchEvent(WidgetEvent e) {
    auto keep = selfAs<Widget>();  // a listener may drop the last reference
    // A target set by the sender is kept, so an event can be dispatched here on behalf of another
    // object.
    if (!e.target) e.target = keep;
    events_.emit(e);
}

// Placement

bool Widget::isWithinBounds(const engine::DisplayObject& o, float x, float y) {
    if (o.isDestroyed()) return false;
    const engine::Bounds b = o.contentBounds();
    if (b.empty()) return false;
    return b.contains({x, y});
}

std::pair<float, float> Widget::getAbsScale(const engine::DisplayObject& o) {
    float sx = 1, sy = 1;
    for (auto p = o.parent(); p; p = p->parent()) {
        sx *= p->xScale;
        sy *= p->yScale;
    }
    return {sx, sy};
}

// Edges are content coordinates. The object is moved, not stretched: when opposite edges are
// given, right overrides left and bottom overrides top, because the later block overwrites both
// points.
void Widget::align(engine::DisplayObject& o, const Edges& edges) {
    const engine::Bounds b = o.contentBounds();
    if (b.empty()) return;  // nothing drawn: no edges to place
    engine::Point current, target;
    bool moveX = false, moveY = false;
    if (edges.top) {
        target.y = *edges.top;
        current.y = b.yMin;
        moveY = true;
    }
    if (edges.left) {
        target.x = *edges.left;
        current.x = b.xMin;
        moveX = true;
    }
    if (edges.right) {
        target.x = *edges.right;
        current.x = b.xMax;
        moveX = true;
    }
    if (edges.bottom) {
        target.y = *edges.bottom;
        current.y = b.yMax;
        moveY = true;
    }
    engine::Point localCurrent = current, localTarget = target;
    // x and y are in the parent's space, so the shift is taken between converted points: under an
    // unrotated parent scaled by 2, moving 10 in content changes x by 5.
    if (auto p = o.parent()) {
        localCurrent = p->contentToLocal(current);
        localTarget = p->contentToLocal(target);
    }
    if (moveX && target.x != current.x) o.x += localTarget.x - localCurrent.x;
    if (moveY && target.y != current.y) o.y += localTarget.y - localCurrent.y;
}

// Turns the margins in m into content positions in place, so the same Edges cannot be passed again
// as margins. With content width 320, origin x -10 and right 20, the right edge becomes 320 - 20 +
// 10 = 310.
void Widget::alignWithOrigin(engine::DisplayObject& o, Edges& m) {
    const engine::Point origin = kit::screenOrigin();
    if (m.top) *m.top += origin.y;
    if (m.left) *m.left += origin.x;
    if (m.right) *m.right = kit::contentWidth() - *m.right - origin.x;
    if (m.bottom) *m.bottom = kit::contentHeight() - *m.bottom - origin.y;
    align(o, m);
}

// Bounds are divided by the content scale before comparison: with scale 2, xMin 40 and left 5, x
// drops by 20 - 5 = 15, then the origin is added. They are read once, so opposite edges given
// together add up both shifts.
void Widget::alignBounds(engine::DisplayObject& o, const Edges& e) {
    const float s = kit::contentScaleX();
    const float originX = kit::screenOrigin().x;
    const engine::Bounds b = o.contentBounds();
    if (e.top) o.y -= b.yMin / s - *e.top;
    if (e.left) {
        o.x -= b.xMin / s - *e.left;
        o.x += originX;
    }
    if (e.right) {
        o.x -= b.xMax / s - *e.right;
        o.x -= originX;
    }
    if (e.bottom) o.y -= b.yMax / s - *e.bottom;
}

// Treats x and y as the object's centre and the edges as positions in its parent's space: with
// height 40, top 10 gives y = 30 and bottom 100 gives y = 80. Right and bottom override left and
// top.
void Widget::alignGroup(engine::DisplayObject& o, const Edges& e) {
    if (e.top) o.y = o.height() / 2 + *e.top;
    if (e.left) o.x = o.width() / 2 + *e.left;
    if (e.right) o.x = -o.width() / 2 + *e.right;
    if (e.bottom) o.y = -o.height() / 2 + *e.bottom;
}

namespace {

using Placer = void (*)(engine::DisplayObject&, const Edges&);

// Places the object, then tweens between the former and the new position:
// back from the former one (reverse) or back to it.
engine::TweenHandle placeWithTween(const engine::ObjectPtr& o, const Edges& edges,
                                   engine::TweenParams params, Placer place, bool reverse) {
    if (!o) return {};
    const float oldX = o->x, oldY = o->y;
    place(*o, edges);
    // The caller's own x and y are overwritten; the other tween settings pass through unchanged.
    params.x = oldX;
    params.y = oldY;
    auto& tweens = engine::Runtime::get().tweens();
    return reverse ? tweens.from(o, std::move(params)) : tweens.to(o, std::move(params));
}

}  // namespace

engine::TweenHandle Widget::alignWithTransition(const engine::ObjectPtr& o, const Edges& edges,
                                                engine::TweenParams params) {
    return placeWithTween(o, edges, std::move(params), &Widget::align, true);
}

engine::TweenHandle Widget::alignGroupWithTransition(const engine::ObjectPtr& o, const Edges& edges,
                                                     engine::TweenParams params) {
    return placeWithTween(o, edges, std::move(params), &Widget::alignGroup, true);
}

engine::TweenHandle Widget::moveFromAlignment(const engine::ObjectPtr& o, const Edges& edges,
                                              engine::TweenParams params) {
    return placeWithTween(o, edges, std::move(params), &Widget::align, false);
}

engine::TweenHandle Widget::moveFromAlignmentGroup(const engine::ObjectPtr& o, const Edges& edges,
                                                   engine::TweenParams params) {
    return placeWithTween(o, edges, std::move(params), &Widget::alignGroup, false);
}

// Centres the pair with its gap around x = 0, taking x as each object's centre. Widths 100 and 60
// with gap 20 total 180, so left.x = -90 + 50 = -40 and right.x = 90 - 30 = 60, leaving 10 to 30
// free between them.
void Widget::alignRelative(engine::DisplayObject& left, engine::DisplayObject& right,
                           std::optional<float> gap) {
    const float g = gap ? *gap : 20 * kit::deviceScale();
    const float lw = left.contentBounds().width();
    const float rw = right.contentBounds().width();
    const float total = lw + rw + g;
    left.x = -total / 2 + lw / 2;
    right.x = total / 2 - rw / 2;
}

// The point is in the parent's coordinates and is converted because align expects content ones.
// The top left corner of the widget's bounds lands on it, not its anchor; without a parent nothing
// moves.
void Widget::putInPlaceholder(engine::Point placeholder) {
    auto p = parent();
    if (!p) return;
    const engine::Point c = p->localToContent(placeholder);
    align(*this, Edges{.top = c.y, .left = c.x});
}

}  // namespace zirvo
