#pragma once
// The touch surface of the play screen: a full-size, practically invisible
// rectangle that shows a marker under every finger and reports each finger's
// press and release as "fingerPress" (never its moves).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Touch.h"

struct FingerPressEvent {
    int numTouch = 0;                                      // fingers down after this event
    float x = 0, y = 0;                                    // content coordinates
    engine::TouchPhase phase = engine::TouchPhase::Began;  // began, ended or cancelled
    std::string id;                                        // the touch id as text
};

struct TouchReceiverParams {
    float left = 0, top = 0;
    std::optional<float> width, height;  // the content size when absent
    bool debug = false;                  // shows the surface in green
};

class TouchReceiver : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(TouchReceiver)

  public:
    // Making one switches the app's multitouch on. Made through create(),
    // which puts the rectangle in the group.
    static std::shared_ptr<TouchReceiver> create(const TouchReceiverParams& params = {});
    explicit TouchReceiver(const TouchReceiverParams& params);

    // The surface becomes its own touch listener.
    void initTouch();
    // Began, moved (while a finger is down) and ended or cancelled are consumed.
    bool touch(engine::TouchEvent& e);
    // Forgets every finger and its marker.
    void clear();
    int getNumberTouch() const { return numTouch; }

    std::shared_ptr<engine::Rect> rect;
    int numTouch = 0;
    std::map<std::string, engine::ObjectPtr> pointers;  // markers by touch id
    bool idFocused = false;

    struct Events {
        engine::Signal<const FingerPressEvent&> fingerPress;
    } events;

  private:
    void removeMarker(const std::string& id);

    std::set<std::string> down_;  // fingers pressed since the last clear
    engine::ListenerId listener_ = 0;
};
