#pragma once
// A chord toggle of an app's chord panel: eight toggles in two rows of four,
// the "normal" row (ids 1 to 4) and the "small" row (ids 5 to 8), of which at
// most one is on. A press switches the pressed chord and switches off the one
// that was on. The panel belongs to the app: it is registered under
// kChordPanel and looked up at every press.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/Button.h"

namespace zirvo {

class ToggleButtonStrova;

// What a toggle needs of the panel: each row's four toggles in position order.
class ChordPanel {
  public:
    virtual ~ChordPanel() = default;
    virtual std::vector<std::shared_ptr<ToggleButtonStrova>> getBtnNormal() = 0;
    virtual std::vector<std::shared_ptr<ToggleButtonStrova>> getBtnSmall() = 0;
};

// Panels by module name, as an app registers them.
class ChordPanels {
  public:
    static void registerPanel(const std::string& name, std::shared_ptr<ChordPanel> panel);
    // Null when nothing is registered under the name.
    static std::shared_ptr<ChordPanel> find(const std::string& name);
    static void reset();
};

struct ToggleButtonStrovaParams {
    int id = 1;  // 1 to 8: the place on the chord panel
    engine::ObjectPtr active, inactive, disabled;
    std::string text;               // the caption; empty: none
    std::optional<float> fontSize;  // default 32 design units
    engine::ObjectPtr label;
};

class ToggleButtonStrova : public Button {
    ZIRVO_CLASS(ToggleButtonStrova, Widget)

  public:
    static constexpr const char* kChordPanel = "ChordPanel";
    // The caption's colour while off (and at creation); black while on.
    static constexpr engine::Color kOffColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
    static constexpr engine::Color kOnColor{0, 0, 0, 1};

    static std::shared_ptr<ToggleButtonStrova> create(const ToggleButtonStrovaParams& params);

    // onTouchIn; the press is taken, also while disabled.
    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent&) override { return false; }
    bool onRelease(engine::TouchEvent&) override { return false; }
    // Enabled: the chord switch, then "toggle". Disabled: nothing. Throws
    // WidgetError when no panel is registered.
    void onTouchIn(engine::TouchEvent& event) override;

    // Sets isActive and its look; no event.
    void setState(bool flag);
    bool getState() const { return isActive; }
    // True: the look of isActive; false: "disabled".
    void setEnabled(bool flag);

    int id = 1;
    std::shared_ptr<engine::Text> text;  // null without a caption
    bool isActive = false;

  private:
    void switchChord();
};

}  // namespace zirvo
