#pragma once
// A horizontal slider: a track (background), a fill that runs from the
// track's left end to the handle (thumb), and the handle. A press anywhere
// on it moves the handle to the finger; the finger that pressed then drags
// it. The fraction (0 to 1) and the handle's x always agree:
// x = fraction * maxProcess - maxProcess / 2.
#include <memory>
#include <optional>

#include "ZirvoUtils/Widget.h"

namespace zirvo {

struct SlideBarParams {
    engine::ObjectPtr background;  // the track
    engine::ObjectPtr processBar;  // the fill; its width is the track's length
    engine::ObjectPtr thumbBar;    // the handle
};

class SlideBar : public Widget {
    ZIRVO_ROOT_CLASS(SlideBar)

  public:
    static constexpr float kStartFraction = 0.01f;

    // Throws WidgetError when one of the three is missing.
    static std::shared_ptr<SlideBar> create(const SlideBarParams& params);

    // The handle jumps to the finger and takes that touch's focus;
    // "onSlide", then "onPress". A second finger while one holds the handle
    // is taken and changes nothing.
    bool onPress(engine::TouchEvent& event) override;
    // The holding finger moves the handle; "onSlide" for every move.
    bool onDrag(engine::TouchEvent& event) override;
    // The holding finger lets go where it is; no event.
    bool onRelease(engine::TouchEvent& event) override;

    // x kept within the track, -maxProcess / 2 to +maxProcess / 2.
    float checkCoordinates(float x) const;
    float getProcess() const { return scale; }
    // Places the handle and the fill at the fraction, kept within 0 to 1;
    // "onSlide".
    void setProcess(float fraction);
    // Stores the fraction and opens the fill that far.
    void setMask(float fraction);
    // The handle is held by a finger.
    bool isFocus() const { return holder_.has_value(); }

    engine::ObjectPtr background, processBar, thumbBar;
    float maxProcess = 0;
    float scale = kStartFraction;

  private:
    void follow(const engine::TouchEvent& event);
    void placeThumb(float fraction);

    std::shared_ptr<engine::Container> fillWindow_;
    float fillHeight_ = 0;
    std::optional<engine::TouchId> holder_;
};

}  // namespace zirvo
