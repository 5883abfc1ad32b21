#pragma once
// The song carousel: a row of cards on a flattened arc, the centre card at
// full size in front, the others shrinking towards half size and stacking
// behind it on either side. Cards are built (onCreate) when they come within
// 0.75 of the visible width of the centre and destroyed when they leave.
//
//   auto carousel = NewSlide::create({.itemSize = 250 * ds, .height = 480 * ds});
//   for (auto& song : songs)
//       carousel->addItem({.id = song.id, .onCreate = [song] { return makeCard(song); }});
//   carousel->onMove(0);                 // places and builds the visible cards
//   carousel->selectItemByID(songId);    // that card to the centre
//   ...
//   carousel->removeAllItem();           // before showing another category
//
// A finger drags the row (at half speed while it is pulled past an end); a
// release flings it with a speed that falls to a tenth a second and settles
// the nearest card at the centre, or springs an end card back to the centre;
// a tap brings the tapped card to the centre. Presses, moves and releases go
// on to the card under the finger (a ListItem passes them to its buttons); a
// button that takes the press holds that touch until the finger leaves it,
// and a release forwarded after drag sums above 10 px carries skipPerfrom.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/Easing.h"
#include "ZirvoUtils/Widget.h"
#include "engine/core/Signal.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

class FrameListener;

// A card's place on the arc.
struct OrbitPoint {
    float x = 0;
    float scale = 1;
    bool onSlope = false;  // on the arc's slope (or on the circle, for quarterCircle)
};

// Maps a card's distance along the row to its x and scale. One radius R
// serves every user; each new carousel sets it to half its width.
class OrbitEquations {
  public:
    static constexpr float kDefaultRadius = 500;
    static void setRadius(float r);
    static float radius();
    // Within L = R / cos 30 degrees of the centre: x = d cos 30, scale
    // 1 - |d| / 2L; beyond: straight on at half size (x = d -+ L +- R).
    static OrbitPoint rightTriangle(float d);
    // On a circle of radius R up to an eighth of its length, then straight.
    static OrbitPoint quarterCircle(float d);
};

// What the tracker tells its carousel.
struct TrackerEvent {
    std::string name;  // "onPress", "onDrag", "onMove", "onRelease"
    engine::TouchEvent touch;
    float delta = 0;     // onMove: finger x since the previous event
    float distance = 0;  // onMove: the dot's x from the press
    float vx = 0;        // onRelease: px per ms
};

struct MovementTrackerParams {
    std::optional<float> width, height;  // default the content size
    bool debug = false;                  // the dot and the receiver drawn
};

// The invisible surface over the cards: turns touches into press, drag,
// move and release events and measures the finger's horizontal speed.
class MovementTracker : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(MovementTracker)

  public:
    static constexpr float kMaxVelocity = 5;  // px per ms

    static std::shared_ptr<MovementTracker> create(const MovementTrackerParams& params = {});
    ~MovementTracker() override;

    bool onTouchReceive(engine::TouchEvent& event);
    void trackVelocity(const engine::FrameEvent& frame);
    void stop();
    // Slows vx by the friction; nothing registers it.
    void autoScroll(const engine::FrameEvent& frame);

    engine::Signal<const TrackerEvent&> events;

    std::shared_ptr<engine::Rect> tracker;   // the dot that follows the finger
    std::shared_ptr<engine::Rect> receiver;  // takes the touches
    float vx = 0, vy = 0;
    float currentX = 0, currentY = 0;  // content position at the last event
    float xStart = 0, yStart = 0;      // the dot at the press
    double trackerTime = 0;
    float trackerX = 0, trackerY = 0;
    bool receiverFocused = false;  // from a press to the release it sees
    bool disabled = false;         // touches pass through
    float friction = 0.95f;

  protected:
    void destroyTree() override;

  private:
    void emit(TrackerEvent e);
    void releaseFocus();
    std::shared_ptr<FrameListener> tracking_;
    engine::TouchId touchId_ = engine::kMouseTouchId;
};

// One card of the carousel.
struct SlideItem {
    std::string id;
    engine::ObjectPtr object;  // the card: given by the owner, or built
    std::function<engine::ObjectPtr()> onCreate;
    bool rendered = false;  // the card is in the card group
    float rx = 0;           // distance along the row from the centre, px
    std::optional<bool> inRange;
    bool atTop = false;  // the front card
    bool built = false;  // the card came from onCreate (destroyed when it leaves)
};

struct SlideItemParams {
    std::string id;
    engine::ObjectPtr object;
    std::function<engine::ObjectPtr()> onCreate;
};

struct NewSlideParams {
    std::optional<float> itemSize;       // default 200 design units
    std::optional<float> width, height;  // the touch surface; default the visible area
    bool debug = false;
};

class NewSlide : public Widget {
    ZIRVO_CLASS(NewSlide, Widget)

  public:
    static constexpr float kRenderRange = 0.75f;                   // of W, either side
    static constexpr float kTwoCards = 0.4f, kThreeCards = 0.25f;  // of W, the least spacing
    static constexpr float kPulledScale = 0.5f;
    static constexpr float kTapDrag = 10;         // px of drag sums
    static constexpr double kSelectMs = 500;      // a tapped card to the centre
    static constexpr double kSettleMs = 350;      // the front card after a fling
    static constexpr float kSettleSpeed = 0.2f;   // px per ms
    static constexpr float kSpringAccel = 10000;  // px per s^2
    static constexpr double kStopTime = 200;      // the "onStop" event's time

    NewSlide() : Widget(true) {}
    static std::shared_ptr<NewSlide> create(const NewSlideParams& params = {});

    // Appends an item (a given object is shown at once) and lays every item
    // out again from the first card at the centre.
    void addItem(const SlideItemParams& params);
    // Stops the motion, destroys every card, forgets every item.
    void removeAllItem();
    // Moves every card by delta (halved while pulled past an end, unless
    // raw), builds and places what comes into range, orders the front.
    void onMove(float delta, bool raw = false);
    // The item `offset` places after each item of that id to the centre.
    void selectItemByID(const std::string& id, int offset = 0);
    // The front card (the card group's top child).
    engine::ObjectPtr getSelectedItem() const;
    // Stops the tween, the fling or spring, and the tracker's sampling.
    void cleanUp();
    void onStop();
    void updatePosition(SlideItem& item);
    void setOrder(std::vector<SlideItem*> items);

    // The tracker's events.
    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    std::vector<std::shared_ptr<SlideItem>> itemTable;
    engine::GroupPtr itemGroup;  // the rendered cards; its origin is the centre
    float itemSize = 200;
    std::shared_ptr<MovementTracker> mt;
    EasingId easing = 0;
    float moveScale = 1;
    bool enabled = true;
    engine::ObjectPtr pressedTarget;
    float xPressed = 0, yPressed = 0, xDrag = 0, yDrag = 0;
    float W = 960;  // the visible width when made

  protected:
    void destroyTree() override;

  private:
    bool pulled() const;
    void stopMotion();
    void easeToCentre(const std::shared_ptr<SlideItem>& item, double timeMs);
    void spring(float vx);
    void fling(float vx);
    std::shared_ptr<SlideItem> itemOfCard(const engine::DisplayObject* card) const;
    std::shared_ptr<FrameListener> listeners_;
};

}  // namespace zirvo
