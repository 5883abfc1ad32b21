#pragma once
// A vertical list of any number of records of which only the rows near the
// visible band exist. The owner appends one record per row, each with the
// function that builds its row, and calls initRender; the list builds a row
// the first time it comes within the render window around the band, keeps
// it while it stays inside, and parks it hidden when it leaves, to show the
// same object again when it comes back. A record's row is built once.
//
//   auto list = NewList::create({.top = 80, .bottom = 640, .disableShift = true});
//   for (auto& entry : entries)
//       list->addItem(ListData::make([entry] { return makeRow(entry); }));
//   list->initRender();
//   ...
//   list->removeAllItem();  // before a refill
//
// A finger scrolls the rows: past an end the list resists (40 %), after the
// release it glides on with a friction per frame and springs back when an
// end is left inside the band. Presses, moves, holds and releases are passed
// on to the row under the finger (a ListItem passes them to its children),
// so buttons in rows work: a button that takes the press holds that touch
// until the finger leaves it, and a release forwarded after a drag of 10 px
// or more carries skipPerfrom, on which an ActionButton performs nothing.
//
// The list does not clip: owners mask the list group to the band.
// Coordinates of the band and the limits are content coordinates.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZirvoUtils/Easing.h"
#include "ZirvoUtils/WidgetGroup.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Timers.h"

namespace zirvo {

class FrameListener;

// One row's record. Owners may derive their own records from it.
struct ListData {
    // Builds the row (normally a ListItem); called once per record.
    std::function<engine::ObjectPtr()> onRender;
    // The row, once built (an owner may give it beforehand).
    engine::ObjectPtr displayObject;
    float gap = 0;  // space below the row, pixels

    virtual ~ListData() = default;
    static std::shared_ptr<ListData> make(std::function<engine::ObjectPtr()> onRender,
                                          float gap = 0);
};
using ListDataPtr = std::shared_ptr<ListData>;

// A child of a row that answers a hold (150 ms after the press): true ends
// the gesture as a tap.
class HoldHandler {
  public:
    virtual ~HoldHandler() = default;
    virtual bool onHold(engine::TouchEvent& event) = 0;
};

// The row container: passes what the list forwards on to its children, in
// order. Presses and releases go to every visible child under the point,
// moves to every visible child, a hold to the first visible child under the
// point that answers holds.
class ListItem : public Widget, public HoldHandler {
    ZIRVO_CLASS(ListItem, Widget)

  public:
    static std::shared_ptr<ListItem> create();

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onHold(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    std::weak_ptr<ListData> data;  // the record of this row, when it is one
};

// The clear surface over a list's rows or a carousel's cards: nearly
// transparent so that it takes touches, with a fill that is drawn only to
// debug (a faint veil would show over the rows).
std::shared_ptr<engine::Rect> newTouchReceiver(float width, float height, bool debug);

struct NewListParams {
    std::optional<float> left, top, right, bottom;  // the band; default the content area
    float gap = 0;                                  // handed to the item bar
    float friction = 0.95f;                         // velocity factor per frame of the glide
    std::optional<float> upLimit, downLimit;        // default -1.5 and 2.5 content heights
    std::string alignDirection = "top";             // "top" or "bottom"
    bool disableShift = false;                      // every gesture scrolls
    bool renderAll = false;                         // build every row at once, never park
    std::optional<std::array<float, 4>> touchArea;  // left, top, width, height (size used)
    bool debug = false;                             // the touch receiver drawn opaque
};

class NewList : public Widget {
    ZIRVO_CLASS(NewList, Widget)

  public:
    static constexpr float kMaxVelocity = 5;      // px per ms
    static constexpr float kFastVelocity = 3;     // widens the window ahead
    static constexpr float kResistance = 0.4f;    // past an end
    static constexpr float kStopVelocity = 0.1f;  // the glide ends below
    static constexpr float kSkipPerformPx = 10;   // a forwarded release after this drag
    static constexpr double kHoldMs = 150;
    static constexpr double kSpringMs = 300;
    static constexpr double kInitGlideMs = 50;

    static std::shared_ptr<NewList> create(const NewListParams& params = {});

    void init() {}

    // Records. Indices count from 1.
    // Appends; with render it is shown when it falls in the window.
    void addItem(const ListDataPtr& record, bool render = false);
    // Appends a record whose row exists already (parked unless rendered).
    void addItemWithObject(const ListDataPtr& record, bool render = false);
    // After a rendered row changed size: the rows below it are laid again.
    void updateItem(const engine::ObjectPtr& row);
    // Inserts the record after the row's record and its row right below the
    // row; false when the row is not shown or yields no object.
    bool insertItemAbove(const engine::ObjectPtr& row, const ListDataPtr& record);
    // Inserts the record at the index; builds nothing.
    void addItemAtIndex(const ListDataPtr& record, std::size_t index);
    // Moves the row's record `step` places (positive: towards the end);
    // false, changing nothing, when that leaves the list.
    bool changeItemIndex(const engine::ObjectPtr& row, int step, bool silent = false);
    // Removes the row's record; its row is taken out and parked.
    void removeItem(const engine::ObjectPtr& row);
    // Removes the record and destroys its row; the rows below close up. A
    // record without a built row is not removed.
    void removeItemAtIndex(std::size_t index);
    // Stops the scrolling and destroys every record's row, parked ones too.
    void removeAllItem();

    // Builds the first rows and puts the rows against the band's edge; does
    // nothing while rows are shown. Throws WidgetError "Cannot render newData
    // display object" for a record that yields no row.
    void initRender();
    std::optional<std::size_t> getDataIndex(const ListData* record) const;
    std::optional<std::size_t> getDataIndex(const ListDataPtr& record) const {
        return getDataIndex(record.get());
    }
    // The record of a row built or received by the list.
    ListDataPtr dataOf(const engine::ObjectPtr& row) const;

    // Keeps the render window: adds at most one row at the leading end and
    // parks at most one at the trailing end. `down`: the rows move down the
    // screen. Gives whether a row was added (see the .cpp for the details).
    bool updateRender(bool down);
    bool renderFirstItem();
    bool renderLastItem();
    void deRenderFirstItem();
    void deRenderLastItem();

    // Programmatic scrolling: glides of the rows on outExpo.
    // Jumps to y and glides back to where the rows were.
    void scrollFrom(float y, double timeMs, std::function<void()> onDone = {});
    void scrollBy(float dy, double timeMs = 0, std::function<void()> onDone = {});
    void scrollToTop();
    void scrollToBottom();

    // Touch (the receiver's listener, and the phases of a gesture).
    bool onTouchReceive(engine::TouchEvent& event);
    bool onTouch(engine::TouchEvent& event) override;
    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;
    // Moves the rows, at 40 % past an end; dispatches "onMove".
    void move(float dy);
    // Springs back now when an end lies inside the band; true when it did.
    bool revertScroll(std::function<void()> onDone = {});
    // Ends the velocity tracking and the glide (not a scroll tween).
    void stop();

    // Parameters.
    float alignLeft = 0, alignTop = 0, alignRight = 0, alignBottom = 0;
    float gap = 0, friction = 0.95f, upLimit = 0, downLimit = 0;
    std::string alignDirection = "top";
    bool disableShift = false, renderAll = false;

    // Children, bottom to top.
    engine::GroupPtr tempGroup;                  // parked rows, invisible
    std::shared_ptr<VerticalItemBar> listItems;  // the rendered rows
    std::shared_ptr<engine::Rect> touchReceiver;
    std::shared_ptr<engine::Rect> tracker;  // its x holds a horizontal shift

    std::vector<ListDataPtr> datas;
    float velocity = 0;   // px per ms, of the rows
    float velocityX = 0;  // px per ms, of the tracker
    EasingId currentTransition = 0;
    bool disabled = false;  // touches are swallowed

    // The gesture.
    bool focus = false;  // the receiver follows a touch
    float focusPosX = 0, focusPosY = 0, lastMoved = 0;
    bool firstTouch = false, shifting = false, draging = false;
    engine::ObjectPtr pressTarget;
    engine::TimerHandle timerHoldItem;
    double prevTime = 0, lastTime = 0;
    float prevY = 0, trackerX = 0, trackerX0 = 0;

  protected:
    void destroyTree() override;

  private:
    engine::ObjectPtr build(const ListDataPtr& record);
    void link(const engine::ObjectPtr& row, const ListDataPtr& record);
    std::optional<std::size_t> rowIndex(const engine::ObjectPtr& row) const;
    std::optional<std::size_t> recordIndexOfRow(const engine::ObjectPtr& row) const;
    engine::ObjectPtr firstRow() const { return listItems->getFirstItem(); }
    engine::ObjectPtr lastRow() const { return listItems->getLastItem(); }
    bool firstRecordShown() const;
    bool lastRecordShown() const;
    void park(const engine::ObjectPtr& row);
    void glide(float from, float to, double timeMs, std::function<void()> onDone);
    void cancelGlide();
    void cancelHold();
    void trackVelocity(const engine::FrameEvent& frame);
    void autoScroll(const engine::FrameEvent& frame);
    void springTo(bool top);
    engine::Bounds rowsBounds() const;

    std::unordered_map<const engine::DisplayObject*, std::weak_ptr<ListData>> rowData_;
    std::shared_ptr<FrameListener> tracking_, gliding_;
    engine::TouchId touchId_ = engine::kMouseTouchId;
    mutable std::size_t hint_ = 0;  // where getDataIndex found the last record
};

}  // namespace zirvo
