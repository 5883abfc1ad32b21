#pragma once
// A vertical list of rows scrolled with a finger, with elastic ends and
// inertia: while a finger drags, the list measures its velocity every frame;
// a release inside the range lets the list coast on with friction, a release
// past an end settles back in 200 ms. A press on a row is handed to the row
// and cancelled once the finger has travelled more than dragTolerance.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/ListViewBase.h"

namespace zirvo {

struct ListViewParams {
    std::optional<float> viewableHeight;  // required: the window's height
    std::optional<float> dragTolerance;   // default 10 design units
    float gap = 0;
    bool noItemHandler = false;  // presses never look for a row
    engine::ObjectPtr ender;     // a footer that stays last
    bool noDeltaScroll = false;  // hard ends
};

struct ListSounds {
    std::string pressSound, releaseSound;  // empty: none
};

class ListView : public ListViewBase {
    ZIRVO_CLASS(ListView, Widget)

  public:
    // The velocity is kept within this many design units per ms.
    static constexpr float kMaxVelocity = 7;
    // Below this (list units per ms, not scaled) the inertia stops.
    static constexpr float kStopVelocity = 0.1f;

    ListView() : ListViewBase(true) {}
    // Throws WidgetError "ListView: viewableHeight is required" without one.
    static std::shared_ptr<ListView> create(const ListViewParams& params);

    void setSound(const ListSounds& sounds);

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    void trackVelocity(const engine::FrameEvent& frame);
    void startExtraMove();
    void extraMove(const engine::FrameEvent& frame);
    // Velocity 0, both frame handlers off, the settle stopped.
    void removeExtraMove();
    // False (after removeExtraMove) once the list is off the display.
    bool checkAlive();
    // Frame handlers off and the settle stopped; call before removing.
    void cleanUp();

    float friction = 0.95f;  // per 16 ms
    std::string pressSound, releaseSound;
    float vy = 0;  // list units per ms, positive while the finger moves down
    std::shared_ptr<engine::Rect> tracker;

  protected:
    Widget& focusHolder() override { return *plane_; }

  private:
    void stopTracking();
    void stopInertia();

    std::shared_ptr<Widget> plane_;
    std::shared_ptr<FrameListener> velocityFrame_, inertiaFrame_;
    double velocityClock_ = 0, inertiaClock_ = 0;
    std::optional<float> previousY_;
};

}  // namespace zirvo
