/*
 * Switches a button between an on and an off look. create registers the looks, adds text and label
 * after them and starts in the off state; a tap reaches performAction, which flips the flag
 * through setState and then notifies listeners.
 */
#include "ZirvoUtils/ToggleButton.h"

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/environment.h"

namespace zirvo {

std::shared_ptr<ToggleButton> ToggleButton::create(const ToggleButtonParams& params) {
    auto b = std::make_shared<ToggleButton>();
    b->addDisplayStates(
        {{"active", params.active}, {"inactive", params.inactive}, {"disabled", params.disabled}});
    if (!params.text.empty()) {
        const float size = params.fontSize ? *params.fontSize : 32 * kit::deviceScale();
        b->text = engine::Text::create(params.text, kSystemFont, size);
        b->text->fill = kTextColor;
        b->insert(b->text);
        b->text->x = b->text->y = 0;
    }
    if (params.label) {
        b->insert(params.label);
        params.label->x = params.label->y = 0;
        b->label = params.label;
    }
    b->isEnabled = true;
    b->setState(false);
    return b;
}

// The flag changes even when its look is missing; showStateIfAny then logs and leaves the previous
// picture showing.
void ToggleButton::setState(bool flag) {
    isActive = flag;
    showStateIfAny(flag ? "active" : "inactive");
}

// isActive is left alone, so enabling again shows whichever look it calls for.
void ToggleButton::setEnabled(bool flag) {
    isEnabled = flag;
    if (flag)
        showStateIfAny(isActive ? "active" : "inactive");
    else
        showStateIfAny("disabled");
}

bool ToggleButton::performAction(engine::TouchEvent&) {
    if (!isEnabled) return false;
    setState(!isActive);
    dispatchEvent({.name = "toggle"});
    return true;
}

}  // namespace zirvo
