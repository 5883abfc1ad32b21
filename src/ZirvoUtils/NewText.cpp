/*
 * Builds two kinds of self-moving text and runs their motion as a chain of timers and tweens. In
 * both classes a start schedules a pause, the end of the pause starts a tween, and the tween's
 * completion starts the next pause. The handles pause_ and leg_ hold the current step, so
 * cancelling both breaks the chain. The callbacks hold the widget weakly and check that it still
 * lives before they touch it.
 */
#include "ZirvoUtils/NewText.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/environment.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

void stop(engine::TimerHandle& pause, engine::TweenHandle& leg) {
    if (pause) timer::cancel(pause);  // only a pending one: never the all-timer form
    pause = {};
    if (leg) tweens().cancel(leg);
    leg = {};
}

std::shared_ptr<engine::Text> makeText(const TextMaker& creator, const std::string& text,
                                       const std::string& font, float size) {
    // A creator that returns null falls through to the plain text.
    if (creator)
        if (auto t = creator(text, 0, 0, font, size)) return t;
    return engine::Text::create(text, font, size);
}

// The line mask of a scrolling text, drawn for 600 x 60.
engine::MaskPtr lineMask() {
    auto mask = loadMask("gfx/images/" + device().resolutionType + "/mask_text.png");
    // ScollText::create divides by both sizes, so a mask without them takes the size it was drawn
    // for.
    if (mask->width <= 0 || mask->height <= 0) {
        mask->width = 600;
        mask->height = 60;
    }
    return mask;
}

}  // namespace

// NewText

std::shared_ptr<NewText> NewText::create(const NewTextParams& params) {
    const float ds = kit::deviceScale();
    auto n = std::make_shared<NewText>();
    n->maxWidth = params.width.value_or(kit::contentWidth());
    const std::string font = params.font.empty() ? kSystemFont : params.font;
    n->content = makeText(params.creator, params.text, font, params.size.value_or(32 * ds));
    if (params.textColor) n->content->fill = *params.textColor;
    n->clip = engine::Container::create(n->maxWidth, n->content->height() + 4 * ds);
    n->insert(n->clip);
    n->clip->insert(n->content);
    n->content->y = 0;
    // Half the overhang of the centred text: 900 in a clip of 600 gives 150, and at x = 150 the
    // text's left edge meets the clip's left edge.
    n->leftTarget = (n->content->width() - n->maxWidth) / 2;
    n->content->x = n->leftTarget > 0 ? n->leftTarget : 0;
    n->transitionCount = 0;
    if (n->leftTarget > 0) n->startTransition();
    return n;
}

void NewText::setText(const std::string& text, const std::string& align) {
    stopTransition();
    content->setText(text);
    leftTarget = (content->width() - maxWidth + 5 * kit::deviceScale()) / 2;
    // Set before startTransition measures the distance, which is then 0 and clamps to the 3 s
    // minimum.
    content->x = leftTarget;
    transitionCount = 0;
    if (leftTarget > 0) {
        startTransition();
        return;
    }
    // leftTarget is zero or negative from here on: a text of 300 in a clip of 600 at device scale
    // 1 gives (300 - 600 + 5) / 2 = -147.5, which puts its left edge at -297.5.
    if (align == "left") {
        content->x = leftTarget;
    } else if (align == "right") {
        content->x = -leftTarget;
    } else {
        content->x = 0;
    }
}

// Moves nothing by itself: a scheduled leg keeps the target it captured, and the next
// startTransition picks up the new value.
void NewText::refreshAlign() {
    leftTarget = (content->width() - maxWidth) / 2 + kit::deviceScale();
}

void NewText::startTransition() {
    stopTransition();
    if (!content || content->isDestroyed()) return;
    // Even counts head for the start of the text, odd ones for its end. From 400 to -400 is 800
    // points, so 6400 ms; from 150 to -150 would take 2400 ms and is raised to 3000.
    const float target = transitionCount % 2 == 0 ? leftTarget : -leftTarget;
    const double legMs =
        std::clamp(kMsPerPoint * std::abs(target - content->x), kMinLegMs, kMaxLegMs);
    std::weak_ptr<NewText> weak = selfAs<NewText>();
    pause_ = timer::performWithDelay(kPauseMs, [weak, target, legMs] {
        auto n = weak.lock();
        if (!n || n->isDestroyed()) return;
        n->pause_ = {};
        n->runLeg(target, legMs);
    });
}

void NewText::runLeg(float target, double timeMs) {
    engine::TweenParams p;
    p.x = target;
    p.time = timeMs;
    p.easing = engine::easing::inOutQuad;
    std::weak_ptr<NewText> weak = selfAs<NewText>();
    p.onComplete = [weak] {
        auto n = weak.lock();
        // A text taken out of its parent ends the chain here.
        if (!n || n->isDestroyed() || !n->content->parent()) return;
        n->leg_ = {};
        ++n->transitionCount;
        n->dispatchEvent({.name = "onTransitionComplete"});
        // Restarting cancels a pause or leg that a listener of the event has started, so one chain
        // remains.
        n->startTransition();
    };
    leg_ = tweens().to(content, std::move(p));
}

void NewText::stopTransition() {
    stop(pause_, leg_);
}

void NewText::destroyTree() {
    if (isDestroyed()) return;
    stopTransition();
    Widget::destroyTree();
}

// ScollText

std::shared_ptr<ScollText> ScollText::create(const ScollTextParams& params) {
    const float ds = kit::deviceScale();
    auto s = std::make_shared<ScollText>();
    s->maxWidth = params.width.value_or(kit::contentWidth());
    const std::string font = params.font.empty() ? kSystemFont : params.font;
    const float size = params.size.value_or(32 * ds);
    auto probe = engine::Text::create("gh", font, size);
    probe->isVisible = false;
    s->insert(probe);
    s->defaultHeight = probe->height();

    // Laid out on one line first; a text wider than maxWidth is made again with wrapping.
    s->content = engine::Text::create(params.text, font, size);
    if (s->content->width() > s->maxWidth)
        s->content = engine::Text::create(params.text, font, size, s->maxWidth);
    if (params.textColor) s->content->fill = *params.textColor;
    s->insert(s->content);
    // The small subtraction absorbs rounding: a height of 120.01 over lines of 40 gives 3.00025
    // and still counts as 3 lines, not 4.
    s->totalLine =
        s->defaultHeight > 0
            ? std::max(1, int(std::ceil(s->content->height() / s->defaultHeight - 1e-3f)))
            : 1;
    if (s->totalLine > 1) {
        auto mask = lineMask();
        s->mask = mask;
        s->maskScaleX = s->maxWidth / static_cast<float>(mask->width);
        s->maskScaleY = s->defaultHeight / static_cast<float>(mask->height);
        s->content->anchorY = 0;
        // Puts the top of the text at the top of the probe's line, so scrolling starts with the
        // first line in view.
        s->content->y = probe->y - s->defaultHeight / 2;
        s->currentLine = 1;
        s->startTransition();
    }
    return s;
}

void ScollText::startTransition() {
    stopTransition();
    std::weak_ptr<ScollText> weak = selfAs<ScollText>();
    pause_ = timer::performWithDelay(kPauseMs, [weak] {
        auto s = weak.lock();
        if (!s || s->isDestroyed()) return;
        s->pause_ = {};
        engine::TweenParams p;
        p.y = s->content->y - s->defaultHeight;
        p.time = kLegMs;
        p.easing = engine::easing::inOutQuad;
        p.onComplete = [weak] {
            auto s = weak.lock();
            if (!s || s->isDestroyed()) return;
            s->leg_ = {};
            ++s->currentLine;
            // Three lines take two legs, and the event comes once, after the last of them.
            if (s->currentLine >= s->totalLine) {
                s->dispatchEvent({.name = "onTransitionComplete"});
                return;
            }
            if (s->parent()) s->startTransition();
        };
        s->leg_ = tweens().to(s->content, std::move(p));
    });
}

void ScollText::stopTransition() {
    stop(pause_, leg_);
}

void ScollText::destroyTree() {
    if (isDestroyed()) return;
    stopTransition();
    Widget::destroyTree();
}

}  // namespace zirvo
