/*
 * Turns a finger position or a given fraction into a matching thumb position and fill width.
 * Coordinates are centred on the track, so its left end is -maxProcess / 2. The touch handlers
 * move the thumb through follow, which clamps the point and hands the fraction to setMask;
 * setProcess starts from a fraction instead. holder_ names the one finger that may move the thumb.
 */
#include "ZirvoUtils/SlideBar.h"

#include <algorithm>

#include "ZirvoUtils/KitMetrics.h"

namespace zirvo {

std::shared_ptr<SlideBar> SlideBar::create(const SlideBarParams& params) {
    if (!params.background || !params.processBar || !params.thumbBar)
        throw WidgetError("SlideBar needs a background, a processBar and a thumbBar");
    auto s = std::make_shared<SlideBar>();
    s->background = params.background;
    s->processBar = params.processBar;
    s->thumbBar = params.thumbBar;

    s->insert(s->background);
    s->background->x = s->background->y = 0;
    // The fill shows through a clipping window that opens from the left end.
    const engine::Bounds fill = s->processBar->contentBounds();
    // The track length is the fill's width as measured here; resizing the fill later does not
    // change it.
    s->maxProcess = fill.width();
    s->fillHeight_ = fill.height();
    s->fillWindow_ = engine::Container::create(s->maxProcess, s->fillHeight_);
    s->insert(s->fillWindow_);
    s->fillWindow_->insert(s->processBar);
    s->processBar->y = 0;
    s->insert(s->thumbBar);
    s->thumbBar->x = s->thumbBar->y = 0;

    // The bar owns the thumb and the thumb owns this listener, so a strong pointer would keep the
    // bar alive for good.
    std::weak_ptr<SlideBar> weak = s;
    s->thumbBar->addTouchListener([weak](engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    s->placeThumb(kStartFraction);
    s->setMask(kStartFraction);
    return s;
}

float SlideBar::checkCoordinates(float x) const {
    return std::clamp(x, -maxProcess / 2, maxProcess / 2);
}

void SlideBar::follow(const engine::TouchEvent& event) {
    const float x = checkCoordinates(contentToLocal({event.x, event.y}).x);
    thumbBar->x = x;
    // With maxProcess 200, x = 50 gives (50 + 100) / 200 = 0.75. A fill without width gives 0
    // instead of a division by zero.
    setMask(maxProcess > 0 ? (x + maxProcess / 2) / maxProcess : 0);
}

bool SlideBar::onPress(engine::TouchEvent& event) {
    if (holder_ && *holder_ != event.id) return true;
    holder_ = event.id;
    if (auto* in = kit::input()) in->setFocus(thumbBar, event.id);
    follow(event);
    dispatchEvent({.name = "onSlide"});
    dispatchEvent({.name = "onPress"});
    return true;
}

bool SlideBar::onDrag(engine::TouchEvent& event) {
    if (holder_ == event.id) follow(event);
    dispatchEvent({.name = "onSlide"});
    return true;
}

bool SlideBar::onRelease(engine::TouchEvent& event) {
    if (holder_ != event.id) return true;
    holder_.reset();
    // Focus is given up only while the thumb still holds it, so an object that took this touch
    // over meanwhile keeps it.
    if (auto* in = kit::input(); in && in->focusOf(event.id) == thumbBar)
        in->setFocus(nullptr, event.id);
    follow(event);
    return true;
}

void SlideBar::placeThumb(float fraction) {
    thumbBar->x = fraction * maxProcess - maxProcess / 2;
}

void SlideBar::setProcess(float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    placeThumb(fraction);
    setMask(fraction);
    dispatchEvent({.name = "onSlide"});
}

void SlideBar::setMask(float fraction) {
    scale = fraction;
    const float width = fraction * maxProcess;
    fillWindow_->setWidth(width);
    // x is the window's centre, so a narrower window must shift left to keep its left edge at the
    // track's start: with maxProcess 200 and fraction 0.25 it is 50 wide at x = -75, reaching from
    // -100 to -50.
    fillWindow_->x = -(0.5f - 0.5f * fraction) * maxProcess;
    // The fill itself stays where it is: the window moves over it.
    processBar->x = -fillWindow_->x;
}

}  // namespace zirvo
