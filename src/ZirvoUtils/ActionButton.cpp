/*
 * Turns the button's touch callbacks into a change of picture and an event for listeners. create()
 * sets up the pictures and the optional text; after that isEnabled governs the three touch
 * handlers, which return early while it is false, with no event and no change of picture. The
 * handlers change the picture before they dispatch, so a listener finds the button already in its
 * new look.
 */
#include "ZirvoUtils/ActionButton.h"

#include "ZirvoUtils/environment.h"

namespace zirvo {

std::shared_ptr<ActionButton> ActionButton::create(const ActionButtonParams& params) {
    if (!params.normal)
        throw WidgetError("params.normal must be a display object, got nil instead");
    auto b = std::make_shared<ActionButton>();
    b->addDisplayStates(
        {{"normal", params.normal}, {"active", params.active}, {"disabled", params.disabled}});
    b->setDisplayState("normal");
    b->isEnabled = true;
    if (!params.text.empty()) {
        const std::string font = params.font.empty() ? kSystemFont : params.font;
        b->text = engine::Text::create(params.text, font, params.fontSize);
        b->text->x = params.xText;
        b->text->y = 0;
        if (params.textColor) b->text->fill = *params.textColor;
        b->insert(b->text);
    }
    return b;
}

void ActionButton::setEnabled(bool flag) {
    isEnabled = flag;
    showStateIfAny(flag ? "normal" : "disabled");
}

void ActionButton::onTouchIn(engine::TouchEvent&) {
    if (!isEnabled) {
        if (!disabledSound.empty()) playButtonSound(disabledSound);
        return;
    }
    showStateIfAny("active");
    dispatchEvent({.name = "onTouchIn"});
}

void ActionButton::onTouchOut(engine::TouchEvent&) {
    if (!isEnabled) return;
    showStateIfAny("normal");
    dispatchEvent({.name = "onTouchOut"});
}

bool ActionButton::performAction(engine::TouchEvent& event) {
    if (!isEnabled) return false;
    showStateIfAny("normal");
    if (event.skipPerfrom) return false;
    dispatchEvent({.name = "performAction", .x = event.x, .y = event.y});
    // Cleared only after the dispatch, so a listener that reads the flag still sees its value for
    // this tap.
    inTutorial = false;
    return true;
}

}  // namespace zirvo
