#pragma once
// Touch and key dispatch over the stage. No SDL here: the platform layer turns
// SDL events into TouchEvent / KeyEvent and hands them in.
//
// Who takes a touch, from the top down (last child first, depth first):
// - an object that is visible in the tree with alpha in the tree above 0
//   (any alpha in a subtree that hitsAtAnyAlpha), or that is hit-testable
//   itself or through a hit-testable ancestor group (an invisible group hides
//   its subtree unless that holds);
// - a leaf when the point lies in its own rectangle (a circle: in its disc);
//   a collapsed object (scale 0) takes nothing;
// - a group or container when one of its descendants took the touch; a
//   container clips: nothing outside its rectangle is hit inside it.
// Every object that took the touch and has listeners gets it, descendants
// before their group, until a listener handles it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/display/DisplayObject.h"

namespace engine {

enum class KeyPhase { Down, Up };

struct KeyEvent {
    std::string keyName;  // "back" for Escape and the Android-style back key
    KeyPhase phase = KeyPhase::Down;
};

// A key listener answers whether it handled the key.
using KeyListener = std::function<bool(KeyEvent&)>;

class Input {
  public:
    // With a clock, every dispatched touch is stamped with its time; without,
    // the time the caller set stays.
    explicit Input(GroupPtr stage = nullptr, std::shared_ptr<const Clock> clock = nullptr);

    void setStage(GroupPtr stage) { stage_ = std::move(stage); }
    const GroupPtr& stage() const { return stage_; }

    // Delivers a touch: to its focus when it has a live one (event.focused set),
    // else to what it hits. Fills xStart/yStart of later phases from the
    // touch's began event. Returns whether a listener handled it.
    bool dispatch(TouchEvent e);
    // Delivers to one object as if it had been hit (no passing on).
    bool dispatchTo(const ObjectPtr& obj, TouchEvent& e);

    // Per-touch focus: every phase of touch `id` goes to obj until released
    // with nullptr, or until that touch ends or is cancelled (ids are reused,
    // the mouse always has the same one).
    void setFocus(const ObjectPtr& obj, TouchId id);
    // A focus without id takes every touch until released with nullptr.
    // A per-touch focus comes before it.
    void setFocus(const ObjectPtr& obj);
    // The live object that touch `id` would be delivered to by focus, or null.
    ObjectPtr focusOf(TouchId id) const;

    // Off (the default): only the first active touch is delivered; touches
    // that begin while it is down are ignored until they lift. Switching it
    // off leaves the touches already down delivered until they end.
    void setMultitouch(bool on) { multitouch_ = on; }
    bool isMultitouch() const { return multitouch_; }

    // Key listeners are called from the newest to the oldest until one
    // handles the key. Ids are never 0.
    ListenerId addKeyListener(KeyListener fn);
    bool removeKeyListener(ListenerId id);
    bool dispatchKey(KeyEvent e);

  private:
    struct Start {
        float x, y;
    };
    GroupPtr stage_;
    std::shared_ptr<const Clock> clock_;
    bool multitouch_ = false;
    std::optional<TouchId> primary_;  // the delivered touch while multitouch is off
    std::map<TouchId, Start> starts_;
    std::map<TouchId, std::weak_ptr<DisplayObject>> touchFocus_;
    std::weak_ptr<DisplayObject> globalFocus_;
    struct KeyEntry {
        ListenerId id;
        KeyListener fn;
    };
    std::vector<KeyEntry> keyListeners_;
    ListenerId nextKeyId_ = 0;
};

}  // namespace engine
