#pragma once
// A button that steps through a list of named states: each completed tap
// shows the next state (the last wraps to the first) and dispatches "toggle"
// with its name.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/Button.h"

namespace zirvo {

struct MultiStateEntry {
    std::string name;
    engine::ObjectPtr displayObject;
};

struct ToggleMultyStatesButtonParams {
    std::vector<MultiStateEntry> active;  // the states, in order
    engine::ObjectPtr disabled;
};

class ToggleMultyStatesButton : public Button {
    ZIRVO_CLASS(ToggleMultyStatesButton, Button)

  public:
    // Shows the first state. Throws WidgetError for a list without states.
    static std::shared_ptr<ToggleMultyStatesButton> create(
        const ToggleMultyStatesButtonParams& params);

    // Enabled: the next state, shown and reported. Disabled: nothing.
    bool performAction(engine::TouchEvent& event) override;

    // Shows a state by name without moving the position (getState still
    // names the state at the position). Throws WidgetError "Unknown state:".
    void setState(const std::string& name);
    // Index from 1; no event. Throws WidgetError "Wrong toggle multy states
    // index:<index>" outside 1 to the number of states.
    void setStateByIndex(int index);
    const std::string& getState() const { return stateNames.at(currentIndex - 1); }
    // True: the state at the position; false: "disabled".
    void setEnabled(bool flag);

    std::vector<std::string> stateNames;
    std::size_t currentIndex = 1;  // from 1
};

}  // namespace zirvo
