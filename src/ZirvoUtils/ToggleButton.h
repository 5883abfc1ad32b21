#pragma once
// A two-state button: each enabled tap flips it between "inactive" and
// "active" and dispatches "toggle".
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/Button.h"

namespace zirvo {

struct ToggleButtonParams {
    engine::ObjectPtr inactive;  // required: shown at construction
    engine::ObjectPtr active;    // needed to switch on
    engine::ObjectPtr disabled;
    std::string text;               // empty: none
    std::optional<float> fontSize;  // default 32 design units
    engine::ObjectPtr label;
};

class ToggleButton : public Button {
    ZIRVO_CLASS(ToggleButton, Button)

  public:
    // The colour of the button's own text.
    static constexpr engine::Color kTextColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};

    static std::shared_ptr<ToggleButton> create(const ToggleButtonParams& params);

    // Sets isActive and its look, without an event.
    void setState(bool flag);
    bool getState() const { return isActive; }
    // True: the look of isActive; false: "disabled".
    void setEnabled(bool flag);

    bool performAction(engine::TouchEvent& event) override;

    bool isActive = false;
    std::optional<int> index;  // position in a radio group, from 1
    std::shared_ptr<engine::Text> text;
    engine::ObjectPtr label;
};

}  // namespace zirvo
