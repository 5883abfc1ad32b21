#pragma once
// The base of every touchable object of the kit: a display group whose touch
// phases go to onPress / onDrag / onRelease, with per-touch focus, named
// display states of which one is shown, alignment by displayed edges and an
// idle attention pulse. The alignment operations, isWithinBounds and
// getAbsScale are static: screens call them on plain display objects too.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Touch.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

class FrameListener;
class Widget;

// The id carried by the touches of simulateTouch, which no finger or mouse has.
constexpr engine::TouchId kSimulatedTouchId = -1;

// Edge positions in content coordinates (align) or margins from the visible
// screen's edges (alignWithOrigin). Give at most one of left/right and one of
// top/bottom; where both are given, right and bottom win.
struct Edges {
    std::optional<float> top, left, right, bottom;
};

// A named event that a widget dispatches on itself ("performAction",
// "onTouchIn", "toggle" ...). Fields that an event does not carry stay at
// their defaults.
struct WidgetEvent {
    std::string name;
    std::shared_ptr<Widget> target;
    float x = 0, y = 0;  // content coordinates, for events with a point
    bool inTutorial = false;
    // Payloads of the scrolling widgets' events.
    float delta = 0;         // an offset of the finger or a distance moved
    float velocity = 0;      // px per ms
    double time = 0;         // ms
    std::string detail;      // a named limit or direction ("top", "up" ...)
    double timeHold = 0;     // ms a hold button was held ("performAction")
    std::string stateName;   // the state a multi-state button went to ("toggle")
    float scrollTarget = 0;  // the position a list was scrolled to ("onScroll")
};
using WidgetListener = std::function<void(const WidgetEvent&)>;

// A programming error of the kit (unknown state, missing picture ...), with
// the kit's fixed texts.
class WidgetError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class Widget : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(Widget)

  public:
    // noTouch false: the widget routes its own touches to onTouch. True: it
    // has no listener of its own; an owner attaches onTouch to another object.
    static std::shared_ptr<Widget> create(bool noTouch = false);
    explicit Widget(bool noTouch = false);
    ~Widget() override;

    // Touch routing. onTouch marks the time, ends the attention pulse and
    // calls the hook of the phase ("cancelled" goes to onRelease like
    // "ended"); true means handled, false lets the touch go on below.
    virtual bool onTouch(engine::TouchEvent& event);
    virtual bool onPress(engine::TouchEvent&) { return false; }
    virtual bool onDrag(engine::TouchEvent&) { return false; }
    virtual bool onRelease(engine::TouchEvent&) { return false; }
    // A press and a release at the top-left corner of the bounds, delivered
    // to this widget's own touch listeners with kSimulatedTouchId.
    void simulateTouch();

    // Focus: every later phase of the touch comes to the focused object.
    void gainFocus(engine::TouchId id);
    // Drops every touch focus this widget holds and its registry entries.
    void releaseFocus();
    // Gives the touch's focus to another widget without the registry.
    void gainFocusWithTarget(const std::shared_ptr<Widget>& target, engine::TouchId id);
    void releaseFocusWithTarget(const std::shared_ptr<Widget>& target);
    // Touch id to the widget that holds its focus (containers read it to take
    // a finger over from a child).
    static std::map<engine::TouchId, std::weak_ptr<Widget>>& currentFocusedObject();

    // Display states. Each object is inserted at (0, 0) above the children,
    // in the given order; null objects are skipped; visibility is not touched.
    void addDisplayStates(const std::vector<std::pair<std::string, engine::ObjectPtr>>& states);
    // Hides every state object and shows the named one. Throws WidgetError
    // "Unknown state:<name>" for a name that is not registered.
    void setDisplayState(const std::string& name);
    // Registers the object of `from` under `to` as well. Throws WidgetError
    // "State <from> does not exist".
    void copyDisplayState(const std::string& from, const std::string& to);
    bool hasDisplayState(const std::string& name) const { return states.count(name) != 0; }

    void show() { isVisible = true; }
    void hide() { isVisible = false; }

    // The idle pulse: after 5 s untouched the alpha dips to 0.5 and back
    // (2 s each way), once more 10 s after that, then it stops.
    void setAttention(bool on);

    // Puts the widget's top-left corner on a point of its parent's local
    // coordinates; nothing without a parent.
    void putInPlaceholder(engine::Point placeholder);

    // Named events on this widget. Tokens are exact: removal takes away only
    // the listener it was given for.
    engine::Connection addEventListener(const std::string& name, WidgetListener fn);
    bool removeEventListener(engine::Connection token);
    // Calls the listeners of e.name; the target defaults to this widget.
    void dispatchEvent(WidgetEvent e);

    // Free operations on any display object.
    // Inclusive test of a content point against the bounds; false for an
    // object that has been removed.
    static bool isWithinBounds(const engine::DisplayObject& o, float x, float y);
    // Products of the ancestors' horizontal and vertical scales (own excluded).
    static std::pair<float, float> getAbsScale(const engine::DisplayObject& o);
    // Moves the object so that each named displayed edge lies at the content
    // coordinate given; an axis without a key does not move.
    static void align(engine::DisplayObject& o, const Edges& edges);
    // Edges at distances from the visible screen's edges. The record is
    // rewritten to the content coordinates it was aligned to.
    static void alignWithOrigin(engine::DisplayObject& o, Edges& margins);
    // Edges in units of the display's content scale.
    static void alignBounds(engine::DisplayObject& o, const Edges& edges);
    // Places by the object's own size in its parent's local coordinates.
    static void alignGroup(engine::DisplayObject& o, const Edges& edges);
    // align / alignGroup shown as a tween from the former position.
    static engine::TweenHandle alignWithTransition(const engine::ObjectPtr& o, const Edges& edges,
                                                   engine::TweenParams params);
    static engine::TweenHandle alignGroupWithTransition(const engine::ObjectPtr& o,
                                                        const Edges& edges,
                                                        engine::TweenParams params);
    // Jumps to the aligned position and tweens back to the former one.
    static engine::TweenHandle moveFromAlignment(const engine::ObjectPtr& o, const Edges& edges,
                                                 engine::TweenParams params);
    static engine::TweenHandle moveFromAlignmentGroup(const engine::ObjectPtr& o,
                                                      const Edges& edges,
                                                      engine::TweenParams params);
    // Side by side, the pair centred on x = 0; the gap defaults to 20 design
    // units. Both objects are expected in the same unscaled parent.
    static void alignRelative(engine::DisplayObject& left, engine::DisplayObject& right,
                              std::optional<float> gap = std::nullopt);

    // Fields.
    std::optional<engine::TouchId> touchId;  // the id of the last gainFocus
    bool isFocused = false;
    std::map<std::string, engine::ObjectPtr> states;
    std::string displayState;
    double lastAction = 0;  // ms: last touch, attention switch-on or pulse end
    bool attention = false;
    int countEffect = 0;
    bool busyEffect = false;
    engine::TweenHandle currentTransition;

  protected:
    // A removed widget stops its pulse and drops its event listeners.
    void destroyTree() override;
    // For the kit's own state switches: a state that was not given is said
    // once in the log and leaves the look as it is.
    bool showStateIfAny(const std::string& name);
    template <typename T>
    std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

  private:
    void attentionFrame(double now);
    void dropFocus();

    std::set<engine::TouchId> heldTouches_;
    std::shared_ptr<FrameListener> timerListener_;
    engine::Signal<const WidgetEvent&> events_;
    std::set<std::string> missingStatesSaid_;
};

}  // namespace zirvo
