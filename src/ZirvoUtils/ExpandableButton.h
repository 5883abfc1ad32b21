#pragma once
// A button with a zoom-in and a zoom-out look that also reports long holds:
// "onBeginHold" 250 ms after the press, then "onHold" every 150 ms, and
// "releaseHold" at the lift; a shorter tap dispatches "performAction". A
// disabled button reports nothing, and its hold ends at the latest at the
// lift, when it is disabled or when it is removed.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/Button.h"
#include "engine/runtime/Timers.h"

namespace zirvo {

struct ExpandableButtonParams {
    engine::ObjectPtr zoomInNormal;  // required
    engine::ObjectPtr zoomInActive;
    engine::ObjectPtr zoomOutNormal;
    engine::ObjectPtr zoomOutActive;
};

class ExpandableButton : public Button {
    ZIRVO_CLASS(ExpandableButton, Button)

  public:
    static constexpr double kHoldMs = 250;
    static constexpr double kHoldRepeatMs = 150;

    // Throws WidgetError when params.zoomInNormal is missing.
    static std::shared_ptr<ExpandableButton> create(const ExpandableButtonParams& params);
    ExpandableButton() = default;
    ~ExpandableButton() override;

    // "zoomIn", "zoomOut", or "doubleZoom" (zoomIn at 1.5 times the rest
    // scale). An empty or unknown name is logged and changes nothing.
    void setZoomState(const std::string& name);
    // Shows (true) or hides (false) the button.
    void setEnabled(bool flag);

    void onTouchIn(engine::TouchEvent& event) override;
    void onTouchOut(engine::TouchEvent& event) override;
    bool performAction(engine::TouchEvent& event) override;

    std::string zoom = "zoomIn";
    bool onHold = false;  // the current press has become a hold
    std::optional<float> originScale;
    engine::TimerHandle timer;

  protected:
    void destroyTree() override;

  private:
    void cancelTimer();
    static std::shared_ptr<ExpandableButton> holding(const std::weak_ptr<ExpandableButton>& weak);
};

}  // namespace zirvo
