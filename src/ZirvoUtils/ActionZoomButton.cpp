/*
 * Makes a button grow or shrink under the finger and bounce when tapped. The rest scale is
 * recorded once, before the first zoom, and every zoom aims at it or at a multiple of it, so
 * interrupted zooms cannot make the size drift. currentEffect and timer hold the running zoom and
 * the pending automatic release; a press and its end both cancel them before starting a zoom of
 * their own.
 */
#include "ZirvoUtils/ActionZoomButton.h"

#include "ZirvoUtils/Effect.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/environment.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

// The shrinking of a text that is too wide stops here at the latest, so that
// it ends whatever the font measures (a face narrower than the margin could
// never be fitted).
constexpr float kMinTextScale = 0.1f;
// Factor of one shrinking step. From scale 1 it takes at most 21 steps, to about 0.109, since a
// 22nd would fall below kMinTextScale.
constexpr float kTextShrink = 0.9f;

void colour(const engine::ObjectPtr& o, const engine::Color& c) {
    // An object without a fill, or a null one, is left as it is.
    if (auto* f = dynamic_cast<engine::FilledObject*>(o.get())) f->fill = c;
}

}  // namespace

std::shared_ptr<ActionZoomButton> ActionZoomButton::create(const ActionZoomButtonParams& params) {
    if (!params.normal) throw WidgetError("Unknown state:normal");
    const float ds = kit::deviceScale();
    auto b = std::make_shared<ActionZoomButton>();
    b->addDisplayStates(
        {{"normal", params.normal}, {"active", params.active}, {"disabled", params.disabled}});
    b->setDisplayState("normal");
    b->xScale = b->yScale = params.scale;
    b->isEnabled = true;
    b->autoRelease = params.autoRelease;

    if (!params.text.empty()) {
        const std::string font = params.font.empty() ? kSystemFontBold : params.font;
        const float size = params.fontSize ? *params.fontSize : 32 * ds;
        // Called once for the text and again for its shadow, so both have the same wording and
        // font. A textCreator may return null, and that part is then left out.
        auto make = [&]() -> engine::ObjectPtr {
            if (params.textCreator)
                return params.textCreator(params.text, 0, 0, 0, 0, font, size, kSystemFontBold);
            return engine::Text::create(params.text, font, size);
        };
        if (auto t = make()) {
            t->name = "text";
            b->insert(t);
            t->x = params.labelOffsetX;
            t->y = params.labelOffsetY;
            b->text = t;
            if (!params.skipAutoTextSize) {
                // With ds = 1 and a face 200 wide the room is 180: a text 220 wide shrinks to 198,
                // then 178.2, and stays at scale 0.81.
                const float room = params.normal->contentBounds().width() - 20 * ds;
                while (t->contentBounds().width() > room &&
                       t->xScale * kTextShrink >= kMinTextScale) {
                    t->xScale *= kTextShrink;
                    t->yScale *= kTextShrink;
                }
            }
            if (params.shadowEffect) {
                if (auto s = make()) {
                    const float offset = params.shadowOffset ? *params.shadowOffset : 2 * ds;
                    // Copies the fitted scale instead of fitting again, so the shadow matches the
                    // text's size.
                    s->xScale = t->xScale;
                    s->yScale = t->yScale;
                    s->name = "shadow";
                    b->insert(s);
                    colour(s, {0, 0, 0, 100 / 255.0f});
                    s->x = t->x + offset;
                    s->y = t->y + offset;
                    // The shadow was inserted after the text and would otherwise cover it.
                    t->toFront();
                    b->shadow = s;
                }
            }
            if (params.textColor) colour(t, *params.textColor);
        }
    }
    if (params.activeLabel) {
        b->insert(params.activeLabel);
        params.activeLabel->x = params.activeLabel->y = 0;
        params.activeLabel->isVisible = false;
        b->activeLabel = params.activeLabel;
    }
    if (params.label) {
        b->insert(params.label);
        params.label->x = params.label->y = 0;
        b->label = params.label;
    }
    // Last, because it measures the text or label that was put in above.
    b->updateSize(40 * ds);
    return b;
}

void ActionZoomButton::setEnabled(bool flag) {
    const bool wasEnabled = isEnabled;
    isEnabled = flag;
    const char* state = flag ? "normal" : "disabled";
    if (hasDisplayState(state)) setDisplayState(state);
    // Disabled while pressed, it kept the press zoom (its lift did nothing).
    if (flag && !wasEnabled && originScaleX) {
        // A zoom or automatic release still pending would otherwise go on changing the scale after
        // it is restored below.
        cancelPending();
        if (activeLabel) activeLabel->isVisible = false;
        xScale = *originScaleX;
        yScale = *originScaleY;
    }
}

void ActionZoomButton::recordRestScale() {
    // Only the first call records, as later ones may come in the middle of a zoom. After rescaling
    // the button on purpose, call updateScale, which overwrites the rest scale.
    if (originScaleX) return;
    originScaleX = xScale;
    originScaleY = yScale;
}

void ActionZoomButton::setText(const ButtonTextParams& params) {
    auto t = engine::Text::create(params.text, params.font.empty() ? kSystemFont : params.font,
                                  params.fontSize);
    t->fill = params.textColor;
    insert(t);
    t->x = t->y = 0;
    text = t;
}

void ActionZoomButton::setLabel(const engine::ObjectPtr& object) {
    if (!object) return;
    insert(object);
    object->x = object->y = 0;
    label = object;
}

void ActionZoomButton::updateSize(float margin) {
    // The text takes precedence; the label is measured only when there is no text.
    const engine::ObjectPtr content = text ? text : label;
    auto it = states.find("normal");
    if (!content || it == states.end()) return;
    auto* face = dynamic_cast<WidthAdjustable*>(it->second.get());
    if (!face) return;
    const float want = content->contentBounds().width() + margin;
    if (it->second->contentBounds().width() < want) {
        // want is in content units, while the face takes its width in its own: 300 wanted at an
        // absolute scale of 0.5 means a width of 600. A scale of zero cannot be divided by, so
        // want is passed unchanged.
        const float sx = getAbsScale(*it->second).first;
        face->updateWidth(sx != 0 ? want / sx : want);
    }
}

void ActionZoomButton::updateScale() {
    originScaleX = xScale;
    originScaleY = yScale;
}

void ActionZoomButton::cancelPending() {
    if (timer) timer::cancel(timer);  // only a pending one: never the all-timer form
    timer = {};
    if (currentEffect) engine::Runtime::get().tweens().cancel(currentEffect);
    currentEffect = {};
}

void ActionZoomButton::onTouchIn(engine::TouchEvent& event) {
    if (!isEnabled) return;
    dispatchEvent({.name = "onTouchIn"});
    if (hasDisplayState("active")) setDisplayState("active");
    recordRestScale();
    if (activeLabel) activeLabel->isVisible = true;
    cancelPending();
    // The callbacks hold the button weakly, so a pending zoom or timer does not keep it alive, and
    // they do nothing once it is gone. The event is copied because the reference may not outlive
    // this call.
    std::weak_ptr<ActionZoomButton> weak = selfAs<ActionZoomButton>();
    engine::TouchEvent press = event;
    currentEffect =
        Effect::zoom(shared_from_this(), kPressScale * *originScaleX, kZoomMs, [weak, press] {
            auto b = weak.lock();
            if (!b || !b->autoRelease) return;
            // Counted from the end of the press zoom, so the automatic release comes kZoomMs +
            // kAutoReleaseMs after the touch.
            b->timer = timer::performWithDelay(kAutoReleaseMs, [weak, press] {
                auto b = weak.lock();
                if (!b) return;
                // This timer has just fired; forgetting it keeps cancelPending, called through
                // onTouchOut, from cancelling it.
                b->timer = {};
                if (b->isDestroyed()) return;
                engine::TouchEvent e = press;
                b->releaseFocus();
                b->onTouchOut(e);
            });
        });
}

void ActionZoomButton::onTouchOut(engine::TouchEvent&) {
    if (!isEnabled) return;
    // A button taken off its parent sends no event, but its look and scale still go back to rest.
    if (parent() && !isDestroyed()) dispatchEvent({.name = "onTouchOut"});
    if (hasDisplayState("normal")) setDisplayState("normal");
    if (activeLabel) activeLabel->isVisible = false;
    cancelPending();
    recordRestScale();
    currentEffect = Effect::zoom(shared_from_this(), *originScaleX, kZoomMs);
}

bool ActionZoomButton::performAction(engine::TouchEvent&) {
    if (!isEnabled) return false;
    // Once: a rest size taken again mid-bounce would grow at each quick tap.
    recordRestScale();
    const float rest = *originScaleX;
    auto& tweens = engine::Runtime::get().tweens();
    // Stops a zoom still running, so that it and the bounce do not both drive the scale.
    if (currentEffect) tweens.cancel(currentEffect);
    std::weak_ptr<ActionZoomButton> weak = selfAs<ActionZoomButton>();
    currentEffect = Effect::zoom(shared_from_this(), kBounceScale * rest, kZoomMs, [weak, rest] {
        // The way back is stored as currentEffect too, so a new press can cancel it halfway.
        if (auto b = weak.lock()) b->currentEffect = Effect::zoom(b, rest, kZoomMs);
    });
    dispatchEvent({.name = "performAction", .inTutorial = inTutorial});
    // The event already carries the flag's value, so only this one tap is reported as part of the
    // tutorial.
    inTutorial = false;
    return true;
}

}  // namespace zirvo
