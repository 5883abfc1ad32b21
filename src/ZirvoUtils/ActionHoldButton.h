#pragma once
// A press-and-hold button: "onHold" whenever a finger enters it (the press,
// or coming back after sliding off), "onRelease" whenever that finger leaves
// it or lifts, and at a lift inside "performAction" with how long the finger
// had been on it since it last entered (timeHold, ms).
#include <memory>

#include "ZirvoUtils/Widget.h"

namespace zirvo {

struct ActionHoldButtonParams {
    engine::ObjectPtr normal;  // required
    engine::ObjectPtr active;
    engine::ObjectPtr disabled;
};

class ActionHoldButton : public Widget {
    ZIRVO_CLASS(ActionHoldButton, Widget)

  public:
    // Throws WidgetError when params.normal is missing.
    static std::shared_ptr<ActionHoldButton> create(const ActionHoldButtonParams& params);

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    // Activation: "active" shown, pressTime taken, "onHold".
    void onTouchIn(engine::TouchEvent& event);
    // Deactivation: "normal" shown, releaseTime taken, "onRelease".
    void onTouchOut(engine::TouchEvent& event);
    // "performAction" with timeHold = releaseTime - pressTime.
    void performAction(engine::TouchEvent& event);

    double pressTime = 0, releaseTime = 0;  // ms on the loop's clock
};

}  // namespace zirvo
