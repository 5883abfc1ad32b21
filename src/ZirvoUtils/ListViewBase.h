#pragma once
// What the two vertical lists share: a column whose rows are its direct
// children, the touch plane that grows with the rows, the elastic scroll
// position, the footer that stays last, the animated settle, and the way a
// press on a row is handed on and cancelled once the finger travels.
//
// Scroll positions are 0 with the first row at the top of the window and
// negative once the content has moved up.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/Widget.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

// Bounds of an object in its parent's coordinates.
engine::Bounds boundsInParent(const engine::DisplayObject& o);

// Rows edge to edge from the top down: each added row's top goes at the
// running offset, centred on x 0. Removing a row moves the offset back by its
// height and the gap; the other rows stay where they are.
class ListColumn : public engine::Group {
  public:
    static std::shared_ptr<ListColumn> create(float gap);

    void addItem(const engine::ObjectPtr& row, float extraGap = 0);
    // Takes a direct child out (not destroyed); false for anything else.
    bool removeItem(const engine::ObjectPtr& row);
    // Takes the last row out, or nothing when there is none.
    engine::ObjectPtr removeLastItem();

    float gap = 0;
    float currentYOffset = 0;
};

struct ListSize {
    float width = 1, height = 1;
};

class ListViewBase : public Widget {
  public:
    static constexpr double kSettleMs = 200;

    // Masks the clipped group; the mask's centre at y = height / 2 + offset.
    void setMask(const engine::MaskPtr& mask, float height, float offset = 0);
    // Appends a row below the others and grows the touch plane; a footer
    // stays last.
    void addItem(const engine::ObjectPtr& row, float extraGap = 0);
    // Takes the row out and fits the plane to what is left.
    void removeItem(const engine::ObjectPtr& row);

    // Elastic: past either end the overshoot is halved; a hard call keeps
    // the position within the ends. Dispatches "onScroll".
    void setScroll(float position, bool hard = false);
    // Moves to the position (kept within the ends) over the time (200 ms
    // when none is given); no "onScroll" on the way.
    virtual void setScrollWithTime(float position, std::optional<double> time = std::nullopt,
                                   engine::EasingFunction easing = engine::easing::outQuad);
    float getScroll() const;
    virtual float getMaxScroll() const;
    void scroll(float delta) { setScroll(getScroll() + delta); }

    // The plane's size (its scales).
    ListSize planeSize() const;

    float viewable = 0;
    float dragTolerance = 0;
    float gap = 0;
    bool noItemHandler = false;
    bool noDeltaScroll = false;
    engine::ObjectPtr ender;
    float startYOffset = 0;

    std::shared_ptr<Widget> itemGroupWithMask;
    std::shared_ptr<ListColumn> itemGroup;
    engine::ObjectPtr inputPlane;

    engine::ObjectPtr touchedItem;
    float startDragY = 0, startScroll = 0;
    std::optional<int> scrollDirection;
    bool isOnTouch = false;
    engine::TweenHandle transItem, transInput;

  protected:
    explicit ListViewBase(bool noTouch) : Widget(noTouch) {}
    // The parameters both lists take. Throws WidgetError "ListView:
    // viewableHeight is required" without a window height.
    template <typename Params>
    void takeParams(const Params& p) {
        if (!p.viewableHeight) throw WidgetError("ListView: viewableHeight is required");
        dragTolerance = p.dragTolerance.value_or(10 * kit::deviceScale());
        noItemHandler = p.noItemHandler;
        noDeltaScroll = p.noDeltaScroll;
    }
    // The clipped group, the column and the plane (already made) in place,
    // and the footer appended.
    void build(float viewableHeight, float gapBetween, engine::ObjectPtr footer);

    // Who holds the touches of a press.
    virtual Widget& focusHolder() = 0;
    // Called after every setScroll with the position applied.
    virtual void scrolled(float) {}

    // The first row, in column order, whose bounds hold the point.
    engine::ObjectPtr rowAt(float x, float y) const;
    // The finger has travelled: the recorded row (and whoever holds the
    // touch's focus besides the row and the list) gets a move and a release
    // far away, and the list takes the touch back.
    void cancelRowPress(const engine::TouchEvent& event);
    // The release is handed to the recorded row; true when there was one.
    bool releaseToRow(engine::TouchEvent& event);
    void stopSettle();
    // The settle of setScrollWithTime; planeDone runs when the plane's
    // tween ends.
    void settle(float position, double time, engine::EasingFunction easing,
                std::function<void()> planeDone);
    void setPlaneSize(ListSize size);
    // The footer out of the column, and the plane back to its size without it.
    void takeEnderOut();
    // The footer appended after the rows that fill the plane to `plane`.
    void putEnderBack(ListSize plane);
    // 1 for a move down, -1 up, 0 for none.
    static int directionOf(float d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }
    // The lengths of a row as the column holds it.
    static ListSize rowSize(const engine::DisplayObject& row);

    ListSize planeWithoutEnder_;
};

}  // namespace zirvo
