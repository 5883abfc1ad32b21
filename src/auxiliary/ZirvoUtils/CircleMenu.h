#pragma once
// Items at equal steps on a circle, the first at the top. Tapping a lower
// item turns the ring the short way until that item stands at the top;
// tapping the top item passes the tap on to it, so a button there acts as if
// tapped directly. Dragging does not turn the ring.
//
// Angles are degrees, clockwise on screen from the +x axis; -90 is straight
// up. The menu's origin is the circle's centre.
#include <memory>
#include <vector>

#include "ZirvoUtils/Easing.h"
#include "ZirvoUtils/Widget.h"

namespace zirvo {

struct CircleMenuParams {
    float radius = 100;    // where the items' centres lie
    float itemWidth = 50;  // the touch area reaches half of it past the radius
};

class CircleMenu : public Widget {
    ZIRVO_CLASS(CircleMenu, Widget)

  public:
    static constexpr double kTurnMs = 250;
    static constexpr double kTurnMsPerDegree = 5;

    static std::shared_ptr<CircleMenu> create(const CircleMenuParams& params);

    // Behind the items added before; once there are two or more, all are
    // placed on the circle.
    void addItem(const engine::ObjectPtr& item);
    // The ring's angle, kept in 0 up to 360, and every item placed by it.
    void setRotation(float angle);
    // Each item grows from the centre to its place in 300 ms, then settles
    // its scale in 100 ms; the callback runs after the last.
    void showItem(std::function<void()> callback = {});

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    // The last-added item whose bounds hold the content point, or null.
    engine::ObjectPtr findChildrenAt(float x, float y) const;
    // The item with the smallest y (the earliest on a tie), or null.
    engine::ObjectPtr getNearestItem() const;
    // One step of a turn: the quadratic ease-out value, placed.
    void easing(double time, double duration, double start, double change);

    // The per-item offset (360 / n steps) and the item's present angle.
    float angleOffsetOf(std::size_t index) const;

    float radius = 0, itemWidth = 0;
    float angle = 0;
    std::vector<engine::ObjectPtr> tableItem, depthTable;
    std::vector<float> itemAngles;  // each item's present polar angle
    std::shared_ptr<engine::Group> itemGroup;
    std::shared_ptr<engine::Circle> inputPlane;
    engine::ObjectPtr touchedItem;
    float oldAngle = 0, startRotation = 0, rotationFollower = 0;
    EasingId currentTransition = 0;

  protected:
    // A turn ends with the menu.
    void destroyTree() override;

  private:
    void stopTurn();
    float polarAngleOf(const engine::TouchEvent& event) const;
    // Hands a touch to an item as its own.
    static void handTo(const engine::ObjectPtr& item, engine::TouchEvent& event);
};

}  // namespace zirvo
