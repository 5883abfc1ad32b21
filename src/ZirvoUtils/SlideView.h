#pragma once
// A horizontal strip of items that the finger drags sideways within a visible
// window of `viewableWidth`: past its ends it follows at half strength and
// springs back (200 ms); a quick release flings it on for 100 ms; optional
// arrows show which way more items lie. A press on an item goes to the item;
// once the finger has moved more than `dragTolerance` the strip takes the
// press back, so the item never acts on that touch.
//
// The slide s is the items' x: 0 at the start, negative once the strip has
// moved left; its normal range is -getMaxSlide() to 0.
#include <memory>

#include "ZirvoUtils/WidgetGroup.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

struct SlideViewParams {
    float viewableWidth = 0;   // points; required
    float gap = 0;             // between items
    float dragTolerance = 10;  // points, not scaled
    engine::ObjectPtr leftIndicator, rightIndicator;
};

class SlideView : public Widget {
    ZIRVO_CLASS(SlideView, Widget)

  public:
    static constexpr float kFlingSpeed = 0.7f;  // px per ms, the least that flings
    static constexpr float kFlingFactor = 50;   // ms of travel at the release speed
    static constexpr double kFlingMs = 100;
    static constexpr double kSpringMs = 200;
    static constexpr double kRestMs = 100;     // a finger resting this long before lifting
    static constexpr float kStepDesign = 100;  // gotoLeft / gotoRight, design units

    static std::shared_ptr<SlideView> create(const SlideViewParams& params);

    // Appends the item at the right end (left to right, with the gap).
    void addItem(const engine::ObjectPtr& item);
    // Moves at once, at half strength beyond the ends; dispatches "onSlide".
    void setSlide(float x);
    // Glides to x kept inside the range, on outQuad; at the end the arrows
    // follow and "onMove" is dispatched.
    void setSlideWithTime(float x, double timeMs);
    float getSlide() const;
    float getMaxSlide() const;
    void slide(float delta) { setSlide(getSlide() + delta); }
    void gotoRight();
    void gotoLeft();
    // The left arrow while items lie left of the window, the right one while
    // they reach past it (in the strip's own frame).
    void setIndicator();

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    std::shared_ptr<HorizontalItemBar> itemGroup;
    // Clear but touchable, over the items and moving with them; its touches
    // go to the strip.
    std::shared_ptr<engine::Rect> inputPlane;
    float viewable = 0, gap = 0, dragTolerance = 10;
    engine::ObjectPtr leftIndicator, rightIndicator;

    // The gesture.
    engine::ObjectPtr touchedItem;  // until the strip takes the press back
    float startDragX = 0, startSlide = 0;
    float velocity = 0;       // px per ms of the last move, signed (right is positive)
    int scrollDirection = 0;  // +1 finger left of the press point, -1 right of it
    double lastDragTime = 0;
    float lastDragX = 0;

  protected:
    void destroyTree() override;

  private:
    void stopMoving();
    engine::TweenHandle moveItems_, movePlane_;
};

}  // namespace zirvo
