#pragma once
// The standard push button: shrinks to 0.96 of its scale while pressed and
// bounces to 1.1 and back when its action fires. A text is shrunk until it
// fits the face; labels ride on top.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/Button.h"
#include "engine/display/Geometry.h"
#include "engine/runtime/Timers.h"

namespace zirvo {

// Makes a button's text object instead of the plain text: (text, x, y, width,
// height, font, size, bold system font).
using TextCreator = std::function<engine::ObjectPtr(
    const std::string& text, float x, float y, float width, float height, const std::string& font,
    float size, const std::string& boldFont)>;

// A face whose width can follow its content (updateSize asks for it).
class WidthAdjustable {
  public:
    virtual ~WidthAdjustable() = default;
    virtual void updateWidth(float width) = 0;
};

struct ActionZoomButtonParams {
    engine::ObjectPtr normal;  // required
    engine::ObjectPtr active;
    engine::ObjectPtr disabled;
    float scale = 1;
    std::string text;  // empty: none
    TextCreator textCreator;
    std::string font;               // empty: the bold system font
    std::optional<float> fontSize;  // default 32 design units
    float labelOffsetX = 0, labelOffsetY = 0;
    bool skipAutoTextSize = false;
    bool shadowEffect = false;
    std::optional<float> shadowOffset;  // default 2 design units
    std::optional<engine::Color> textColor;
    engine::ObjectPtr activeLabel;  // shown only while pressed
    engine::ObjectPtr label;        // drawn on top
    bool autoRelease = false;       // a press lets go 750 ms after its zoom
};

// A further text of setText.
struct ButtonTextParams {
    std::string text;
    std::string font;  // empty: the system font
    float fontSize = 20;
    engine::Color textColor{66 / 255.0f, 33 / 255.0f, 11 / 255.0f, 1};
};

class ActionZoomButton : public Button {
    ZIRVO_CLASS(ActionZoomButton, Button)

  public:
    static constexpr float kPressScale = 0.96f;
    static constexpr float kBounceScale = 1.1f;
    static constexpr double kZoomMs = 50;
    static constexpr double kAutoReleaseMs = 750;

    // Throws WidgetError "Unknown state:normal" when params.normal is missing.
    static std::shared_ptr<ActionZoomButton> create(const ActionZoomButtonParams& params);

    // Shows "normal" or "disabled" where that state exists. Enabled again,
    // the button is back at its rest scale.
    void setEnabled(bool flag);
    // Adds a text (an earlier one stays) and makes it `text`.
    void setText(const ButtonTextParams& params);
    // Inserts a label at (0, 0) (an earlier one stays) and makes it `label`.
    void setLabel(const engine::ObjectPtr& object);
    // Widens a WidthAdjustable face to the content plus the margin.
    void updateSize(float margin);
    // The current scale becomes the rest scale.
    void updateScale();

    void onTouchIn(engine::TouchEvent& event) override;
    void onTouchOut(engine::TouchEvent& event) override;
    bool performAction(engine::TouchEvent& event) override;

    engine::ObjectPtr text;
    engine::ObjectPtr shadow;
    engine::ObjectPtr label;
    engine::ObjectPtr activeLabel;
    std::optional<float> originScaleX, originScaleY;
    bool autoRelease = false;
    engine::TimerHandle timer;
    engine::TweenHandle currentEffect;
    bool inTutorial = false;

  private:
    void cancelPending();
    // The rest scale is the scale at the first press, leave or action, or
    // the one updateScale gives.
    void recordRestScale();
};

}  // namespace zirvo
