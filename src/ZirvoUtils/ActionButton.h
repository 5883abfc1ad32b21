#pragma once
// An image button with an optional text: "normal" at rest, "active" while
// pressed, "disabled" while disabled. A completed tap dispatches
// "performAction" with the release point.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/Button.h"
#include "engine/display/Geometry.h"

namespace zirvo {

struct ActionButtonParams {
    engine::ObjectPtr normal;  // required
    engine::ObjectPtr active;
    engine::ObjectPtr disabled;
    std::string text;
    std::string font;  // empty: the system font
    float fontSize = 20;
    float xText = 0;
    std::optional<engine::Color> textColor;
};

class ActionButton : public Button {
    ZIRVO_CLASS(ActionButton, Button)

  public:
    // Throws WidgetError when params.normal is missing.
    static std::shared_ptr<ActionButton> create(const ActionButtonParams& params);

    // Shows "normal" (true) or "disabled" (false).
    void setEnabled(bool flag);

    void onTouchIn(engine::TouchEvent& event) override;
    void onTouchOut(engine::TouchEvent& event) override;
    // A forwarded release carrying skipPerfrom returns the look to rest and
    // reports nothing.
    bool performAction(engine::TouchEvent& event) override;

    std::shared_ptr<engine::Text> text;
    bool inTutorial = false;
    std::string disabledSound;  // played by a press while disabled
};

}  // namespace zirvo
