#pragma once
// A container of buttons that takes every finger itself and works the button
// under each one: the press finds the child under the finger, which then gets
// onTouchIn, onTouchOut when the finger leaves the container (and onTouchIn
// again when it comes back) and performAction when the finger lifts while it
// still holds it. Several fingers work several children side by side.
//
// The children are Buttons made without a touch listener of their own
// (Button(true)): the container routes their touches.
#include <map>
#include <memory>

#include "ZirvoUtils/Button.h"

namespace zirvo {

class MultitouchButton : public Widget {
    ZIRVO_CLASS(MultitouchButton, Widget)

  public:
    static std::shared_ptr<MultitouchButton> create();

    // Press: true when the point lies inside the container.
    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    // The topmost child button under a content point, or null.
    std::shared_ptr<Button> childAt(float x, float y) const;

  private:
    // Each finger's child, from its press to its lift.
    std::map<engine::TouchId, std::weak_ptr<Button>> touches_;
};

}  // namespace zirvo
