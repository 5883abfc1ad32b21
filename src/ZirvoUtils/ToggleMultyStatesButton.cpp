/*
 * Steps a button through named looks in the order given. stateNames holds that order and
 * currentIndex the position, while the pictures sit in the widget's state table; a tap advances
 * the position, shows the state there and reports its name.
 */
#include "ZirvoUtils/ToggleMultyStatesButton.h"

namespace zirvo {

std::shared_ptr<ToggleMultyStatesButton> ToggleMultyStatesButton::create(
    const ToggleMultyStatesButtonParams& params) {
    if (params.active.empty())
        throw WidgetError("ToggleMultyStatesButton needs at least one state");
    auto b = std::make_shared<ToggleMultyStatesButton>();
    std::vector<std::pair<std::string, engine::ObjectPtr>> states;
    for (const auto& entry : params.active) {
        b->stateNames.push_back(entry.name);
        states.emplace_back(entry.name, entry.displayObject);
    }
    // Registered as a look but kept out of stateNames, so it is not one of the steps.
    states.emplace_back("disabled", params.disabled);
    b->addDisplayStates(states);
    b->isEnabled = true;
    b->setDisplayState(b->stateNames.front());
    return b;
}

bool ToggleMultyStatesButton::performAction(engine::TouchEvent&) {
    if (!isEnabled) return false;
    // The modulo takes the 1-based position: with 3 states, 1 gives 2, 2 gives 3, and 3 gives 0 +
    // 1 = 1.
    currentIndex = currentIndex % stateNames.size() + 1;
    setDisplayState(getState());
    dispatchEvent({.name = "toggle", .stateName = getState()});
    return true;
}

void ToggleMultyStatesButton::setState(const std::string& name) {
    setDisplayState(name);
}

void ToggleMultyStatesButton::setStateByIndex(int index) {
    if (index < 1 || static_cast<std::size_t>(index) > stateNames.size())
        throw WidgetError("Wrong toggle multy states index:" + std::to_string(index));
    currentIndex = static_cast<std::size_t>(index);
    setDisplayState(getState());
}

void ToggleMultyStatesButton::setEnabled(bool flag) {
    isEnabled = flag;
    setDisplayState(flag ? getState() : "disabled");
}

}  // namespace zirvo
