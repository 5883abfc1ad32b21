/*
 * Runs a carousel of cards along an arc. A tracker surface turns raw touches into events; the
 * carousel forwards them to the card under the finger and turns them into row motion. Dragging,
 * tweens, fling, spring and selection by id all end in onMove, which shifts each item's rx, maps
 * it to a place and scale, builds or drops cards at the edge of the range, and restacks them. A
 * press or a refill first stops the running tween and frame listener, so that old motion can't
 * move the row.
 */
#include "ZirvoUtils/NewSlide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/NewList.h"
#include "engine/platform/App.h"

namespace zirvo {

namespace {

// Null when no app is running; callers then leave out the focus handling but still process the
// touch.
engine::Input* input() {
    auto* app = engine::App::current();
    return app ? &app->input() : nullptr;
}

bool shown(const engine::ObjectPtr& o) {
    return o && o->isVisible && !o->isDestroyed();
}

// Since placement reads this shared value afresh each time, changing it also affects carousels
// made earlier, from their next onMove on.
float& radiusSlot() {
    static float r = OrbitEquations::kDefaultRadius;
    return r;
}

// An item's distance as the kit's tweener sees it: every step moves the
// whole row, unscaled, by the change, so the item ends exactly where the
// tween ends.
class RowDistance : public EasingTarget {
  public:
    RowDistance(std::weak_ptr<NewSlide> slide, std::weak_ptr<SlideItem> item)
        : slide_(std::move(slide)), item_(std::move(item)) {}
    // Yields nothing once the item is gone or for a field other than rx; the weak pointers keep a
    // tween from holding on to a removed card.
    std::optional<double> getField(const std::string& name) const override {
        auto i = item_.lock();
        if (!i || name != "rx") return std::nullopt;
        return i->rx;
    }
    void setField(const std::string& name, double value) override {
        auto s = slide_.lock();
        auto i = item_.lock();
        if (!s || !i || s->isDestroyed() || name != "rx") return;
        // The tween gives an absolute rx, so the step is the difference from the current one. It
        // is passed raw because halving it past an end would leave the card short of the target.
        s->onMove(static_cast<float>(value) - i->rx, true);
    }

  private:
    std::weak_ptr<NewSlide> slide_;
    std::weak_ptr<SlideItem> item_;
};

}  // namespace

// OrbitEquations

void OrbitEquations::setRadius(float r) {
    radiusSlot() = r;
}

float OrbitEquations::radius() {
    return radiusSlot();
}

// The slope meets the straight part without a jump: with R = 480, L is about 554, d = 277 gives x
// = 240 at scale 0.75, and d = 554 gives x = 480 at 0.5. Beyond that x grows pixel for pixel with
// d, so d = 600 gives about 526.
OrbitPoint OrbitEquations::rightTriangle(float d) {
    const float r = radius();
    const float cos30 = std::sqrt(3.0f) / 2;
    const float l = r / cos30;
    if (std::abs(d) <= l) return {d * cos30, 1 - std::abs(d) / (2 * l), true};
    if (d > l) return {d - l + r, 0.5f, false};
    return {d + l - r, 0.5f, false};
}

// Here d is an arc length, so d / r is the angle in radians. At the centre the cosine term gives
// scale 1; at 45 degrees it equals a, which brings the scale to 0.5 and x to a, where the straight
// part takes over. With r = 500, a is about 354 and e about 393.
OrbitPoint OrbitEquations::quarterCircle(float d) {
    const float r = radius();
    const float a = r * std::cos(std::numbers::pi_v<float> / 4);
    const float e = r * std::numbers::pi_v<float> / 4;
    if (std::abs(d) <= e)
        return {r * std::sin(d / r), 0.5f + 0.5f * (r * std::abs(std::cos(d / r)) - a) / (r - a),
                true};
    if (d > e) return {d - e + a, 0.5f, false};
    return {d + e - a, 0.5f, false};
}

// MovementTracker

std::shared_ptr<MovementTracker> MovementTracker::create(const MovementTrackerParams& params) {
    auto t = std::make_shared<MovementTracker>();
    t->tracker = engine::Rect::create(10, 10);
    t->tracker->fill = {1, 0, 0, 1};
    t->tracker->isVisible = params.debug;
    t->insert(t->tracker);
    t->receiver = newTouchReceiver(params.width.value_or(kit::contentWidth()),
                                   params.height.value_or(kit::contentHeight()), params.debug);
    // The listener is stored in the receiver, which this tracker owns; a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<MovementTracker> weak = t;
    t->receiver->addTouchListener([weak](engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouchReceive(e);
    });
    t->insert(t->receiver);
    return t;
}

// Covers a tracker dropped in the middle of a touch, when its sampling is still registered.
MovementTracker::~MovementTracker() {
    if (tracking_) tracking_->remove();
}

void MovementTracker::emit(TrackerEvent e) {
    events.emit(e);
}

// Undoes the general focus taken at the press. The focus of the single touch is cleared only if
// the receiver has it, so that a button holding the touch keeps it.
void MovementTracker::releaseFocus() {
    auto* in = input();
    if (!in) return;
    in->setFocus(nullptr);
    if (in->focusOf(touchId_) == receiver) in->setFocus(nullptr, touchId_);
}

bool MovementTracker::onTouchReceive(engine::TouchEvent& e) {
    if (disabled) return false;
    // Handlers of the emitted events may drop the carousel; this reference keeps the tracker alive
    // until the switch is through.
    auto keep = std::static_pointer_cast<MovementTracker>(shared_from_this());
    // The dot is in local coordinates while currentX and currentY stay in content coordinates. It
    // moves before any event goes out, because both the distance in onMove and the speed sampling
    // read it.
    const engine::Point dot = contentToLocal({e.x, e.y});
    tracker->x = dot.x;
    tracker->y = dot.y;
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            touchId_ = e.id;
            auto* in = input();
            if (in) in->setFocus(receiver);  // every touch, until the release
            receiverFocused = true;
            stop();
            // Sampling starts from the press point and time, so the first speed doesn't include
            // the jump from where the dot was left by the last gesture.
            trackerTime = engine::Runtime::get().now();
            trackerX = dot.x;
            trackerY = dot.y;
            std::weak_ptr<MovementTracker> weak = keep;
            tracking_ = FrameListener::add([weak](const engine::FrameEvent& f) {
                if (auto t = weak.lock()) t->trackVelocity(f);
            });
            xStart = dot.x;
            yStart = dot.y;
            currentX = e.x;
            currentY = e.y;
            emit({.name = "onPress", .touch = e});
            // A card's button took this touch: it holds it while the finger
            // stays on it, and the later moves find the receiver again by
            // hit-testing once it lets go. The receiver keeps no hold that
            // would outlast the touch.
            if (in && in->focusOf(e.id) != receiver) in->setFocus(nullptr);
            break;
        }
        case engine::TouchPhase::Moved:
            // Moves and releases without a press seen here emit nothing, yet still count as
            // handled.
            if (!receiverFocused) break;
            {
                const float delta = e.x - currentX;
                currentX = e.x;
                currentY = e.y;
                emit({.name = "onDrag", .touch = e});
                emit({.name = "onMove", .touch = e, .delta = delta, .distance = dot.x - xStart});
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (!receiverFocused) break;
            // Ends the sampling but leaves vx at its last value, which the release handler reads
            // as the fling speed.
            stop();
            emit({.name = "onRelease", .touch = e, .vx = vx});
            releaseFocus();
            receiverFocused = false;
            break;
    }
    return true;
}

// Speed is taken over the last frame, not averaged: 40 px in 16 ms gives 2.5 px per ms, and 100 px
// would give 6.25, cut to 5. A finger that rests before lifting samples 0, so the row isn't flung.
void MovementTracker::trackVelocity(const engine::FrameEvent& frame) {
    double dt = frame.time - trackerTime;
    // Two samples at the same time would divide by zero; they count as 1 ms apart.
    if (dt == 0) dt = 1;
    trackerTime += dt;
    vx = std::clamp(static_cast<float>((tracker->x - trackerX) / dt), -kMaxVelocity, kMaxVelocity);
    vy = static_cast<float>((tracker->y - trackerY) / dt);
    trackerX = tracker->x;
    trackerY = tracker->y;
}

void MovementTracker::stop() {
    if (tracking_) tracking_->remove();
    tracking_.reset();
}

void MovementTracker::autoScroll(const engine::FrameEvent&) {
    vx *= friction;
    if (std::abs(vx) < 0.01f) vx = 0;
}

// The focus must go before the receiver is destroyed, or the input would still point at it. The
// guard makes a second call harmless.
void MovementTracker::destroyTree() {
    if (isDestroyed()) return;
    stop();
    if (receiverFocused) releaseFocus();
    receiverFocused = false;
    events.disconnectAll();
    engine::Group::destroyTree();
}

// NewSlide

std::shared_ptr<NewSlide> NewSlide::create(const NewSlideParams& params) {
    const kit::VisibleArea v = kit::visibleArea();
    auto s = std::make_shared<NewSlide>();
    s->W = v.width;
    s->itemSize = params.itemSize.value_or(200 * kit::deviceScale());
    s->itemGroup = engine::Group::create();
    s->insert(s->itemGroup);
    s->mt = MovementTracker::create({.width = params.width.value_or(v.width),
                                     .height = params.height.value_or(v.height),
                                     .debug = params.debug});
    // Inserted after the card group, so the touch surface lies above the cards and gets the
    // touches first.
    s->insert(s->mt);
    OrbitEquations::setRadius(s->W / 2);
    std::weak_ptr<NewSlide> weak = s;
    s->mt->events.connect([weak](const TrackerEvent& e) {
        auto self = weak.lock();
        if (!self || self->isDestroyed()) return;
        // The handlers need a changeable event and the tracker's is const, so marks they set, such
        // as skipPerfrom, stay on this copy.
        engine::TouchEvent touch = e.touch;
        if (e.name == "onPress") {
            self->onPress(touch);
        } else if (e.name == "onDrag") {
            self->onDrag(touch);
        } else if (e.name == "onMove") {
            self->onMove(e.delta);
            // Owners hear the whole distance since the press in delta here, not the step just
            // applied to the row.
            self->dispatchEvent({.name = "onDrag", .delta = e.distance});
        } else if (e.name == "onRelease") {
            self->onRelease(touch);
        }
    });
    return s;
}

void NewSlide::addItem(const SlideItemParams& params) {
    auto item = std::make_shared<SlideItem>();
    item->id = params.id;
    item->object = params.object;
    item->onCreate = params.onCreate;
    if (item->object) {
        itemGroup->insert(item->object);
        item->rendered = true;
    }
    itemTable.push_back(item);
    // The spacing holds for the whole row and is chosen anew on each call. With W = 960 and
    // itemSize 200, two cards lie 384 apart, three 240, and from the fourth on 200 again. Only rx
    // is set here; an onMove, even by 0, must follow to place the cards.
    float spacing = itemSize;
    if (itemTable.size() == 2) spacing = std::max(itemSize, kTwoCards * W);
    if (itemTable.size() == 3) spacing = std::max(itemSize, kThreeCards * W);
    for (std::size_t i = 0; i < itemTable.size(); ++i)
        itemTable[i]->rx = static_cast<float>(i) * spacing;
}

// Tween and frame listener are separate slots, and either may be running: the settling tween
// follows a fling that has removed its listener.
void NewSlide::stopMotion() {
    if (easing) Easing::cancel(easing);
    easing = 0;
    if (listeners_) listeners_->remove();
    listeners_.reset();
}

void NewSlide::removeAllItem() {
    // Emptied mid-fling (another category): nothing may move the new row.
    stopMotion();
    for (auto it = itemTable.rbegin(); it != itemTable.rend(); ++it) {
        auto& item = **it;
        if (item.object) item.object->removeSelf();
        item.object = nullptr;
        item.rendered = false;
    }
    itemTable.clear();
    // A finger may still be down during a refill; without this its later moves would go to a card
    // of the old row.
    pressedTarget = nullptr;
    moveScale = 1;
}

// True with the first card right of the centre or the last one left of it; an empty row is never
// pulled, which callers rely on before reading its ends.
bool NewSlide::pulled() const {
    return !itemTable.empty() && (itemTable.front()->rx > 0 || itemTable.back()->rx < 0);
}

void NewSlide::onMove(float delta, bool raw) {
    if (!enabled || itemTable.empty()) return;
    auto keep = selfAs<NewSlide>();  // a card's builder may run here
    // The scale comes from the state after the previous move, so the move that crosses an end
    // still counts in full. From the first card centred, two drags of 20 px shift the row by 20
    // and then by 10.
    const float d = raw ? delta : delta * moveScale;
    std::vector<SlideItem*> slope;
    for (const auto& item : itemTable) {
        item->rx += d;
        updatePosition(*item);
        if (item->inRange.value_or(false)) slope.push_back(item.get());
    }
    setOrder(std::move(slope));
    moveScale = pulled() ? kPulledScale : 1;
}

void NewSlide::updatePosition(SlideItem& item) {
    const OrbitPoint p = OrbitEquations::rightTriangle(item.rx);
    // The limit applies to x on the arc, not to rx. With W = 960 and R = 480 it is 720, reached at
    // an rx of about 794. Cards between the slope's end at 554 and there are shown at half size
    // but take no part in the restacking.
    if (std::abs(p.x) < kRenderRange * W) {
        if (!item.rendered) {
            // An object given by the owner takes precedence; the builder runs only when there is
            // none, and built records which way the card must leave.
            if (!item.object && item.onCreate) {
                item.object = item.onCreate();
                item.built = item.object != nullptr;
            }
            if (!item.object) throw WidgetError("item has no object");
            itemGroup->insert(item.object);
            item.rendered = true;
        }
        item.object->x = p.x;
        item.object->xScale = item.object->yScale = p.scale;
        item.inRange = p.onSlope;
        return;
    }
    item.inRange.reset();
    if (!item.rendered) return;
    // A built card can be made again by onCreate, so it is destroyed. A given one is merely taken
    // out of the group and kept for its return.
    if (item.built) {
        item.object->removeSelf();
        item.object = nullptr;
        item.built = false;
    } else {
        itemGroup->detach(item.object);
    }
    item.rendered = false;
}

// Farthest first, so that raising them in turn leaves the nearest on top: rx of -200, 0 and 200
// are raised as -200, 200, 0. At equal distance the later card in the row wins, since the sort is
// stable. The atTop mark tells a fling which card to settle.
void NewSlide::setOrder(std::vector<SlideItem*> items) {
    std::stable_sort(items.begin(), items.end(), [](const SlideItem* a, const SlideItem* b) {
        return std::abs(a->rx) > std::abs(b->rx);
    });
    for (const auto& item : itemTable)
        item->atTop = false;
    for (SlideItem* item : items)
        item->object->toFront();
    if (!items.empty()) items.back()->atTop = true;
}

void NewSlide::selectItemByID(const std::string& id, int offset) {
    for (std::size_t i = 0; i < itemTable.size(); ++i) {
        if (itemTable[i]->id != id) continue;
        // Signed, so that a negative offset before the first card is noticed. An offset that
        // leaves the row falls back to the matching card itself. The loop goes on after a match,
        // so with duplicate ids the last one ends at the centre.
        const long at = static_cast<long>(i) + offset;
        auto target = at >= 0 && at < static_cast<long>(itemTable.size())
                          ? itemTable[static_cast<std::size_t>(at)]
                          : itemTable[i];
        // Unscaled, so that the card ends exactly at the centre.
        onMove(-target->rx, true);
    }
}

engine::ObjectPtr NewSlide::getSelectedItem() const {
    // Relies on setOrder having raised the nearest card last; null while no card is in the group.
    const auto n = itemGroup->numChildren();
    return n ? itemGroup->child(n - 1) : nullptr;
}

void NewSlide::cleanUp() {
    stopMotion();
    if (mt) mt->stop();
}

void NewSlide::onStop() {
    dispatchEvent({.name = "onStop", .time = kStopTime});
}

std::shared_ptr<SlideItem> NewSlide::itemOfCard(const engine::DisplayObject* card) const {
    for (const auto& item : itemTable)
        if (item->object.get() == card) return item;
    return nullptr;
}

bool NewSlide::onPress(engine::TouchEvent& event) {
    if (!enabled) return false;
    stopMotion();  // a press stops all motion where it is
    xDrag = yDrag = 0;
    xPressed = event.x;
    yPressed = event.y;
    pressedTarget = nullptr;
    const auto cards = itemGroup->children();
    // Later children lie in front, so walking backwards finds the topmost card. Children that
    // aren't widgets are passed over, and a widget behind them may get the press.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        auto* w = dynamic_cast<Widget*>(it->get());
        if (!w || !isWithinBounds(**it, event.x, event.y)) continue;
        pressedTarget = *it;
        w->onPress(event);
        break;
    }
    dispatchEvent({.name = "onStart"});
    return true;
}

bool NewSlide::onDrag(engine::TouchEvent& event) {
    // Adds up the offset from the press at every move, not the path: moves at 3, 6 and 9 px give
    // 18. Even a small drag with several moves thus stops counting as a tap.
    xDrag += std::abs(event.x - xPressed);
    yDrag += std::abs(event.y - yPressed);
    if (shown(pressedTarget))
        if (auto* w = dynamic_cast<Widget*>(pressedTarget.get())) w->onDrag(event);
    return true;
}

bool NewSlide::onRelease(engine::TouchEvent& event) {
    if (!enabled || itemTable.empty()) return false;
    auto keep = selfAs<NewSlide>();
    // Cleared before the card's handler runs, which may itself refill the carousel; the local
    // reference keeps the card alive meanwhile.
    auto target = std::move(pressedTarget);
    pressedTarget = nullptr;
    if (shown(target) && isWithinBounds(*target, event.x, event.y))
        if (auto* w = dynamic_cast<Widget*>(target.get())) {
            event.skipPerfrom = xDrag > kTapDrag || yDrag > kTapDrag;
            w->onRelease(event);
        }
    if (xDrag < kTapDrag && yDrag < kTapDrag) {
        std::shared_ptr<SlideItem> tapped;
        // Read again after the forwarded release, since its handler may have changed the cards.
        const auto cards = itemGroup->children();
        for (auto it = cards.rbegin(); it != cards.rend() && !tapped; ++it)
            if (isWithinBounds(**it, event.x, event.y)) tapped = itemOfCard(it->get());
        if (tapped)
            easeToCentre(tapped, kSelectMs);
        else
            onStop();
        return true;
    }
    const float vx = mt ? mt->vx : 0;
    // The card's handler may have emptied the row; pulled() is then false, so spring, which needs
    // a first and a last item, isn't entered.
    if (pulled())
        spring(vx);
    else
        fling(vx);
    return true;
}

void NewSlide::easeToCentre(const std::shared_ptr<SlideItem>& item, double timeMs) {
    if (easing) Easing::cancel(easing);
    std::weak_ptr<NewSlide> weak = selfAs<NewSlide>();
    easing = Easing::to(std::make_shared<RowDistance>(weak, item), {.values = {{"rx", 0}},
                                                                    .time = timeMs,
                                                                    .transition = Easing::outExpo,
                                                                    .onComplete = [weak] {
                                                                        auto s = weak.lock();
                                                                        if (!s || s->isDestroyed())
                                                                            return;
                                                                        // Reset before onStop, so that a new tween started
                                                                        // by a listener keeps its id.
                                                                        s->easing = 0;
                                                                        s->onStop();
                                                                    }});
}

// Needs a pulled row. The end card follows p0 + s0 t + a t^2 / 2 with t in seconds, a pointing
// back to the centre. Released at rest with rx = 200, it arrives after 0.2 s, as 10000 * 0.2^2 / 2
// = 200.
void NewSlide::spring(float vx) {
    const bool first = itemTable.front()->rx > 0;
    std::weak_ptr<SlideItem> end = first ? itemTable.front() : itemTable.back();
    const double p0 = first ? itemTable.front()->rx : itemTable.back()->rx;
    const double a = first ? -kSpringAccel : kSpringAccel;
    const double s0 = 10.0 * vx;  // px per s
    struct State {
        double t = 0, prev;
    };
    auto state = std::make_shared<State>(State{0, p0});
    std::weak_ptr<NewSlide> weak = selfAs<NewSlide>();
    if (listeners_) listeners_->remove();
    listeners_ = FrameListener::add([weak, end, p0, a, s0, state](const engine::FrameEvent& f) {
        auto s = weak.lock();
        auto card = end.lock();
        if (!s || !card || s->isDestroyed()) return;
        state->t += f.deltaMs / 1000;
        const double p = p0 + s0 * state->t + a * state->t * state->t / 2;
        const bool crossed = a < 0 ? p <= 0 : p >= 0;
        if (!crossed) {
            // The position comes from the total time, and the row moves by the change since the
            // last frame, so the path doesn't depend on the frame rate.
            s->onMove(static_cast<float>(p - state->prev), true);
            state->prev = p;
            return;
        }
        s->onMove(-card->rx, true);  // the rest of the way: exactly at the centre
        // Removed before onStop, so that a motion started by a listener isn't the one taken away.
        if (s->listeners_) s->listeners_->remove();
        s->onStop();
    });
}

// The speed is s0 * 0.1^(t / 1000) with t in ms: a release at 1 px per ms drops below 0.2 after
// about 700 ms, having carried the row some 350 px.
void NewSlide::fling(float vx) {
    struct State {
        double t = 0, v;
    };
    auto state = std::make_shared<State>(State{0, vx});
    const double s0 = vx;
    std::weak_ptr<NewSlide> weak = selfAs<NewSlide>();
    if (listeners_) listeners_->remove();
    listeners_ = FrameListener::add([weak, s0, state](const engine::FrameEvent& f) {
        auto s = weak.lock();
        if (!s || s->isDestroyed() || s->itemTable.empty()) return;
        auto done = [&] {
            if (s->listeners_) s->listeners_->remove();
        };
        std::shared_ptr<SlideItem> end;
        if (s->itemTable.front()->rx > 0)
            end = s->itemTable.front();
        else if (s->itemTable.back()->rx < 0)
            end = s->itemTable.back();
        if (end) {  // carried past an end: stop with that card exactly centred
            done();
            s->onMove(-end->rx, true);
            s->onStop();
            return;
        }
        // Checked before the row moves, so a release slower than this goes straight to settling.
        // The listener is removed first, or it would keep running beside the tween.
        if (std::abs(state->v) < kSettleSpeed) {
            done();
            for (const auto& item : s->itemTable)
                if (item->atTop) {
                    s->easeToCentre(item, kSettleMs);
                    return;
                }
            s->onStop();
            return;
        }
        state->t += f.deltaMs;
        state->v = s0 * std::pow(0.1, state->t / 1000);
        s->onMove(static_cast<float>(state->v * f.deltaMs));
    });
}

void NewSlide::destroyTree() {
    if (isDestroyed()) return;
    // Motion and sampling end while the children still exist.
    cleanUp();
    Widget::destroyTree();
}

}  // namespace zirvo
