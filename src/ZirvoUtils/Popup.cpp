/*
 * Runs two kinds of modal group: one whose content zooms up and back while the group fades, and
 * one whose content slides in from an edge. Both are built hidden with a dimmer, take their
 * content next, and must be owned by a shared_ptr before they go on stage or animate, since both
 * steps ask for a reference to themselves. Each animation carries the value of generation_ it
 * started with; a later run or a destroy raises the counter, which turns the older completion
 * callbacks into no-ops.
 */
#include "ZirvoUtils/Popup.h"

#include <algorithm>

#include "ZirvoUtils/Effect.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/WidgetGroup.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

// Emptying the handle makes a second cancel harmless.
void cancel(engine::TweenHandle& h) {
    if (h) tweens().cancel(h);
    h = {};
}

// A popup that already has a parent stays there, and without a running app it stays parentless.
void putOnStage(engine::DisplayObject& popup) {
    auto* app = engine::App::current();
    if (app && !popup.parent()) app->stage().overlay()->insert(popup.shared_from_this());
}

}  // namespace

// Popup

std::shared_ptr<Popup> Popup::create(const PopupParams& params) {
    auto p = std::make_shared<Popup>();
    p->build(params);
    p->placeOnStage();
    return p;
}

void Popup::build(const PopupParams& params) {
    const kit::VisibleArea v = kit::visibleArea();
    // The dimmer is square so that a quarter turn of the popup doesn't uncover the longer side: a
    // visible area of 960 x 640 gives 960 x 960.
    maxDimension = std::max(v.width, v.height);
    auto dimmer = engine::Rect::create(maxDimension, maxDimension);
    dimmer->x = kit::contentWidth() / 2;
    dimmer->y = kit::contentHeight() / 2;
    dimmer->fill = params.bgColor.value_or(engine::Color{0, 0, 0, 0.7f});
    dimmer->addTouchListener(&Popup::touchInputBlocker);
    insert(dimmer);
    bg = dimmer;
    isVisible = false;
}

void Popup::placeOnStage() {
    putOnStage(*this);
}

void Popup::setContent(const engine::ObjectPtr& c) {
    if (!c) return;
    insert(c);
    content = c;
    const engine::Bounds b = c->contentBounds();
    const kit::VisibleArea v = kit::visibleArea();
    // Half the spare space goes on each side: content 200 high in a visible height of 640 starts
    // 220 below the visible origin.
    align(*c, {.top = v.originY + (v.height - b.height()) / 2,
               .left = v.originX + (v.width - b.width()) / 2});
}

void Popup::setContent(const engine::ObjectPtr& c, float x, float y) {
    if (!c) return;
    insert(c);
    content = c;
    c->x = x;
    c->y = y;
}

// Raising the number invalidates callbacks as well as tweens. If a show runs as 1 and a hide then
// makes it 2, the show's ending finds 1 != 2 and returns.
unsigned Popup::restart() {
    cancel(fade_);
    cancel(zoom_);
    return ++generation_;
}

// Callers call restart() first, so generation_ already belongs to this run. With content, the
// ending hangs on the second zoom leg, not on the fade: a show ends after about 2 x 150 = 300 ms,
// though its fade takes 200.
void Popup::animate(float fadeTo, double fadeMs, double zoomMs,
                    std::function<void(Popup&)> ending) {
    const unsigned run = generation_;
    std::weak_ptr<Popup> weak = selfAs<Popup>();
    auto end = [weak, run, ending = std::move(ending)] {
        auto p = weak.lock();
        if (!p || p->isDestroyed() || p->generation_ != run) return;
        // Cleared before the ending runs, because the ending may start another show or hide whose
        // new handles must not be wiped.
        p->fade_ = p->zoom_ = {};
        ending(*p);
    };
    if (!content) {  // nothing to zoom: the fade ends it
        fade_ = Effect::fade(shared_from_this(), fadeTo, fadeMs, end);
        return;
    }
    fade_ = Effect::fade(shared_from_this(), fadeTo, fadeMs);
    zoom_ = Effect::zoom(content, kZoomScale, zoomMs, [weak, run, zoomMs, end] {
        auto p = weak.lock();
        if (!p || p->isDestroyed() || p->generation_ != run || !p->content) return;
        p->zoom_ = Effect::zoom(p->content, 1, zoomMs, end);
    });
}

void Popup::show(Done done) {
    restart();
    // A repeated show keeps the existing list entry. Whether the entry has a key operation is
    // settled here, but the operation itself is looked up again at each key press.
    if (!showPopup().contains(this)) {
        std::function<void()> key;
        if (onKeyEvent) {
            std::weak_ptr<Popup> weak = selfAs<Popup>();
            key = [weak] {
                auto p = weak.lock();
                if (p && p->onKeyEvent) p->onKeyEvent();
            };
        }
        indexPopup = showPopup().add(shared_from_this(), std::move(key));
    }
    toFront();
    alpha = 0;
    isVisible = true;
    showState = true;
    // A cancelled zoom can leave the content anywhere between 1 and 1.15, so each run starts from
    // 1.
    if (content) content->xScale = content->yScale = 1;
    animate(1, kShowFadeMs, kShowZoomMs, [done = std::move(done)](Popup& p) {
        auto keep = p.selfAs<Popup>();  // a listener may drop the last reference
        p.dispatchEvent({.name = "onShow"});
        if (done) done();
    });
}

void Popup::hide(Done done) {
    restart();
    // Leaves the list before the fade, so the back key no longer reaches a popup that is on its
    // way out.
    showPopup().remove(this);
    alpha = 1;
    isVisible = true;
    showState = false;
    if (content) content->xScale = content->yScale = 1;
    animate(0, kHideFadeMs, kHideZoomMs, [done = std::move(done)](Popup& p) {
        auto keep = p.selfAs<Popup>();
        p.dispatchEvent({.name = "onHide"});
        p.isVisible = false;
        if (done) done();
    });
}

void Popup::setBackground(bool visible) {
    if (auto* f = dynamic_cast<engine::FilledObject*>(bg.get())) {
        // Drawn clear rather than hidden, so that it keeps blocking touches.
        if (!visible && !shownAlpha_) {
            shownAlpha_ = f->fill.a;
            f->fill.a = 0;
        } else if (visible && shownAlpha_) {
            f->fill.a = *shownAlpha_;
            shownAlpha_.reset();
        }
    } else if (bg) {
        bg->isVisible = visible;
    }
}

void Popup::orientation(float rotationDelta) {
    rotation -= rotationDelta;
    align(*this, {.top = 0, .left = 0});
}

void Popup::destroyTree() {
    if (isDestroyed()) return;
    // Stops the tweens and outdates their callbacks before the tree goes.
    restart();
    showPopup().remove(this);
    Widget::destroyTree();
}

// SheetPopup

void SheetPopup::build() {
    auto dimmer = engine::Rect::create(kit::contentWidth(), kit::contentHeight());
    dimmer->anchorX = dimmer->anchorY = 0;
    dimmer->fill = {0, 0, 0, 0.7f};
    WidgetGroupUtils::addInputBlocker(dimmer);
    insert(dimmer);
    bg = dimmer;
    isVisible = false;
}

void SheetPopup::setContent(const engine::ObjectPtr& c) {
    if (!c) return;
    insert(c);
    content = c;
    const engine::Bounds b = c->contentBounds();
    const float h = kit::contentHeight();
    if (fromTop_)
        align(*c, {.top = 0, .left = (kit::contentWidth() - b.width()) / 2});
    else
        align(*c, {.left = (kit::contentWidth() - b.width()) / 2, .bottom = h});
    // The aligned position is kept because slides move the content's y; show returns to it.
    restX_ = c->x;
    restY_ = c->y;
}

// Half the height past the edge just clears the screen for content whose origin is its centre:
// with a content height of 960 and a sheet 300 high, y is 1110 from the bottom or -150 from the
// top.
float SheetPopup::offY() const {
    const float half = content ? content->contentBounds().height() / 2 : 0;
    return fromTop_ ? -half : kit::contentHeight() + half;
}

void SheetPopup::slide(float toY, float toAlpha, engine::EasingFunction slideCurve,
                       engine::EasingFunction fadeCurve, Done ending) {
    cancel(slide_);
    cancel(fade_);
    const unsigned run = ++generation_;
    std::weak_ptr<SheetPopup> weak = selfAs<SheetPopup>();
    auto end = [weak, run, ending = std::move(ending)] {
        auto p = weak.lock();
        if (!p || p->isDestroyed() || p->generation_ != run) return;
        p->slide_ = p->fade_ = {};
        ending();
    };
    engine::TweenParams a;
    a.alpha = toAlpha;
    a.time = kSlideMs;
    a.easing = fadeCurve;
    // Without content there is no slide to finish, so the fade carries the ending.
    if (!content) {
        a.onComplete = end;
        fade_ = tweens().to(shared_from_this(), std::move(a));
        return;
    }
    fade_ = tweens().to(shared_from_this(), std::move(a));
    engine::TweenParams s;
    s.y = toY;
    s.time = kSlideMs;
    s.easing = slideCurve;
    s.onComplete = end;
    slide_ = tweens().to(content, std::move(s));
}

void SheetPopup::show(Done done) {
    toFront();
    isVisible = true;
    alpha = kStartAlpha;
    if (content) {
        content->x = restX_;
        // The scale is reset before offY() measures the content.
        content->xScale = content->yScale = 1;
        content->y = offY();
    }
    slide(restY_, 1, engine::easing::outExpo, engine::easing::linear, [done = std::move(done)] {
        if (done) done();
    });
}

void SheetPopup::hide(Done done) {
    std::weak_ptr<SheetPopup> weak = selfAs<SheetPopup>();
    slide(offY(), kStartAlpha, engine::easing::inExpo, engine::easing::inExpo,
          [weak, done = std::move(done)] {
              // The fade stops at kStartAlpha, not 0, so the sheet has to be made invisible here.
              // A show that overtakes the hide keeps this from running.
              if (auto p = weak.lock()) p->isVisible = false;
              if (done) done();
          });
}

void SheetPopup::destroyTree() {
    if (isDestroyed()) return;
    cancel(slide_);
    cancel(fade_);
    // Outdates the callback of a slide still under way.
    ++generation_;
    Widget::destroyTree();
}

std::shared_ptr<NewPopup> NewPopup::create() {
    auto p = std::make_shared<NewPopup>();
    p->build();
    putOnStage(*p);
    return p;
}

std::shared_ptr<PopupDown> PopupDown::create() {
    auto p = std::make_shared<PopupDown>();
    p->build();
    putOnStage(*p);
    return p;
}

}  // namespace zirvo
