/*
 * Turns touches on an undrawn plane into scrolling. A press stops all motion and notes where
 * finger and list stand; moves place the list by the finger's travel while a frame listener
 * derives vy from the tracker; a release either starts a second listener that coasts on vy or
 * settles the list back from past an end. Both listeners hold the list weakly and are switched off
 * through checkAlive once it has left the display.
 */
#include "ZirvoUtils/ListView.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/SoundManager.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

void play(const std::string& sound) {
    if (!sound.empty()) SoundManager::get().playSound(sound);
}

}  // namespace

std::shared_ptr<ListView> ListView::create(const ListViewParams& params) {
    auto list = std::make_shared<ListView>();
    list->takeParams(params);

    // The plane: a rectangle whose scales are its width and height, top
    // edge on its origin; its touches go to the list. It is not drawn (a
    // faint white one would veil every row): a widget takes touches at any
    // alpha.
    list->plane_ = Widget::create(true);
    auto rect = engine::Rect::create(1, 1);
    rect->alpha = 0;
    rect->anchorY = 0;
    list->plane_->insert(rect);
    // The list owns the plane and the plane holds this listener, so a strong pointer here would
    // keep the list alive in a cycle.
    std::weak_ptr<ListView> weak = list;
    list->plane_->addTouchListener([weak](engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    // build inserts the plane and reads its scales, so it must be set before that call.
    list->inputPlane = list->plane_;
    list->build(*params.viewableHeight, params.gap, params.ender);

    list->tracker = engine::Rect::create(10, 10);
    list->tracker->isVisible = false;
    list->insert(list->tracker);
    return list;
}

void ListView::setSound(const ListSounds& sounds) {
    pressSound = sounds.pressSound;
    releaseSound = sounds.releaseSound;
}

bool ListView::onPress(engine::TouchEvent& event) {
    play(pressSound);
    // Zeroes vy and stops any coasting or settle, so startScroll below is read from a list at
    // rest.
    removeExtraMove();
    isOnTouch = true;
    const engine::Point at = contentToLocal({event.x, event.y});
    tracker->x = at.x;
    tracker->y = at.y;
    touchedItem = noItemHandler ? nullptr : rowAt(event.x, event.y);
    // The row sees its press; the plane then holds the touch, so that the
    // list follows the finger whatever the row did with the focus.
    if (touchedItem) {
        engine::TouchEvent e = event;
        touchedItem->dispatchTouch(e);
    }
    plane_->gainFocus(event.id);
    startDragY = event.y;
    startScroll = getScroll();
    return true;
}

bool ListView::onDrag(engine::TouchEvent& event) {
    if (!plane_->isFocused) return false;
    const engine::Point at = contentToLocal({event.x, event.y});
    tracker->x = at.x;
    tracker->y = at.y;
    isOnTouch = true;
    const float d = event.y - startDragY;
    // Measuring starts with the first move, not the press. With previousY_ empty, the first frame
    // only stores a position and leaves vy alone.
    if (!velocityFrame_) {
        velocityClock_ = engine::Runtime::get().now();
        previousY_.reset();
        std::weak_ptr<ListView> weak = selfAs<ListView>();
        velocityFrame_ = FrameListener::add([weak](const engine::FrameEvent& f) {
            if (auto self = weak.lock()) self->trackVelocity(f);
        });
    }
    scrollDirection = directionOf(d);
    // Counted from the press, not the last move, so the halving past an elastic end does not build
    // up: from -50, a travel of 80 asks for 30 and shows 15, and 90 asks for 40 and shows 20.
    setScroll(startScroll + d, noDeltaScroll);
    if (std::fabs(d) > dragTolerance && touchedItem) cancelRowPress(event);
    return plane_->isFocused;
}

// Reads the tracker, which moves only with touch events: 32 units in 16 ms give vy 2, and a finger
// held still gives 0 on the next timed frame, so its release does not coast.
void ListView::trackVelocity(const engine::FrameEvent& frame) {
    if (!checkAlive()) return;
    const double dt = frame.time - velocityClock_;
    velocityClock_ = frame.time;
    // A frame without time since the last measures nothing.
    if (previousY_ && dt > 0) vy = static_cast<float>((tracker->y - *previousY_) / dt);
    previousY_ = tracker->y;
    const float limit = kMaxVelocity * kit::deviceScale();
    vy = std::clamp(vy, -limit, limit);
}

bool ListView::onRelease(engine::TouchEvent& event) {
    if (!plane_->isFocused) return false;
    play(releaseSound);
    plane_->releaseFocus();
    dispatchEvent({.name = "onRelease"});
    stopTracking();
    const bool toRow = releaseToRow(event);
    // Read after the row has had its release, as its handler may have moved the list. Resting
    // exactly at 0 or -m needs no branch, and when the content fits the window m is 0, so only
    // settling is left.
    const float s = getScroll(), m = getMaxScroll();
    if (-m < s && s < 0) {
        startExtraMove();
    } else if (s > 0) {
        setScrollWithTime(0, kSettleMs);
        scrollDirection.reset();
    } else if (s < -m) {
        setScrollWithTime(-m, kSettleMs);
        scrollDirection.reset();
    }
    return !toRow;
}

void ListView::startExtraMove() {
    if (vy == 0) return;
    inertiaClock_ = engine::Runtime::get().now();
    stopInertia();
    std::weak_ptr<ListView> weak = selfAs<ListView>();
    inertiaFrame_ = FrameListener::add([weak](const engine::FrameEvent& f) {
        if (auto self = weak.lock()) self->extraMove(f);
    });
}

void ListView::extraMove(const engine::FrameEvent& frame) {
    if (!checkAlive()) return;
    // From vy 2 at friction 0.95 this is reached after about 59 frames of 16 ms.
    if (std::fabs(vy) < kStopVelocity) {
        vy = 0;
        scrollDirection.reset();
        stopInertia();
        return;
    }
    const float s = getScroll(), m = getMaxScroll();
    if (s >= 0 || s <= -m) {
        // At an end the list stops; the zero move below still settles half
        // of an overshoot.
        vy = 0;
        scrollDirection.reset();
        stopInertia();
    }
    const double dt = frame.time - inertiaClock_;
    inertiaClock_ = frame.time;
    // Friction applies per 16 ms, so a 32 ms frame multiplies vy by 0.95 squared, 0.9025, and the
    // coast slows much alike at different frame rates.
    const double wholeMs = std::floor(std::max(0.0, dt));
    vy *= static_cast<float>(std::pow(static_cast<double>(friction), wholeMs / 16));
    const float step = static_cast<float>(dt) * vy;
    setScroll(s + step, noDeltaScroll);
    scrollDirection = step > 0   ? std::optional<int>(1)
                      : step < 0 ? std::optional<int>(-1)
                                 : std::nullopt;
}

void ListView::stopTracking() {
    if (velocityFrame_) velocityFrame_->remove();
    velocityFrame_.reset();
}

void ListView::stopInertia() {
    if (inertiaFrame_) inertiaFrame_->remove();
    inertiaFrame_.reset();
}

void ListView::removeExtraMove() {
    vy = 0;
    stopTracking();
    stopInertia();
    stopSettle();
}

bool ListView::checkAlive() {
    if (!isDestroyed() && parent()) return true;
    removeExtraMove();
    return false;
}

// Unlike removeExtraMove, this leaves vy as it is.
void ListView::cleanUp() {
    stopTracking();
    stopInertia();
    stopSettle();
}

}  // namespace zirvo
