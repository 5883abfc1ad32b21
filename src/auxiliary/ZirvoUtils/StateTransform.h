#pragma once
// Named snapshots of chosen numeric properties of a set of display objects,
// and animated changes from one snapshot to another with per-object delays
// and durations (set per pair of states: "how long does this object take to
// get into state B when coming from state A").
//
//   StateTransform t;                       // x, y, xScale, yScale
//   t.addObject(panel);
//   t.saveState("closed");                  // present values
//   panel->y = 300;
//   t.saveState("open", "closed", 400);     // 400 ms from "closed"
//   t.changeState("closed", "open");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Timers.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

// One text, or a list of texts; an object matches when its name holds one
// of them as plain text.
using StateFilter = std::vector<std::string>;

struct StateSnapshot {
    std::map<std::string, double> values;     // property -> value
    std::map<std::string, double> delayFrom;  // from state -> ms before moving
    std::map<std::string, double> timeFrom;   // from state -> ms of the move
};

struct StateObject {
    engine::ObjectPtr object;
    std::map<std::string, StateSnapshot> tParams;  // state -> snapshot
    engine::TimerHandle timerDelay;                // a change's pending delay
    engine::TweenHandle currentTrans;              // its last started move
    bool skipStartSet = false;  // a change does not first put it at its from snapshot
};

struct StateTransformEvent {
    std::string name;  // "onStart" or "onComplete"
    std::string from, to;
};

class StateTransform : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(StateTransform)

  public:
    static constexpr double kDefaultTimeMs = 200;

    // The properties snapshots hold: display-object fields by name (x, y,
    // xScale, yScale, rotation, alpha, width, height, anchorX, anchorY,
    // maskX, maskY, maskScaleX, maskScaleY); x, y, xScale and yScale when
    // none are given. Throws std::invalid_argument for any other name.
    static std::shared_ptr<StateTransform> create(std::vector<std::string> properties = {});

    void addObject(const engine::ObjectPtr& object);
    // Every registered object's present values become the state's snapshot
    // (earlier delays and durations of that state are dropped); with a from
    // state, the move from it takes `time` (200 ms when none).
    void saveState(const std::string& state, const std::optional<std::string>& from = {},
                   std::optional<double> time = {});
    // Throw std::invalid_argument when the object has no snapshot of the state.
    void setDelay(const engine::ObjectPtr& object, double delay, const std::string& state,
                  const std::string& from);
    void setTime(const engine::ObjectPtr& object, double time, const std::string& state,
                 const std::string& from);
    // Sets one value of an existing snapshot; nothing otherwise.
    void saveObjectProperty(const engine::ObjectPtr& object, const std::string& state,
                            const std::string& property, double value);
    // Every object with a snapshot of the state takes it at once.
    void setState(const std::string& state);
    // Animates the picked objects from their `from` snapshot to their `to`
    // snapshot. Picked: every registered object holding both snapshots,
    // narrowed by `only` and `except`. "onStart" at once, "onComplete" when
    // the object with the longest delay + duration has arrived (at once when
    // none is picked), then the completion.
    void changeState(const std::string& from, const std::string& to,
                     std::function<void()> completion = {}, const StateFilter& only = {},
                     const StateFilter& except = {}, std::optional<double> extraDelay = {});
    // Stops the pending delay, or else the move, of every matching object.
    void cancelEffect(const StateFilter& filter);

    // The record of a registered object, or null.
    StateObject* entryOf(const engine::ObjectPtr& object);

    engine::Connection addEventListener(const std::string& name,
                                        std::function<void(const StateTransformEvent&)> fn);

    std::vector<std::string> properties;
    std::vector<StateObject> objects;
    std::string state;

  private:
    void cancelMove(StateObject& entry);
    engine::Signal<const StateTransformEvent&> events_;
};

}  // namespace zirvo
