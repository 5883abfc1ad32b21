#pragma once
// The pause menu: three round buttons (Songbook, Restart, Resume) that drop
// in from above with their captions, and the "Change Difficulty" button that
// grows in below them. A choice flies its button to the centre while the rest
// shrink away, and is delivered as "onSelect" when it arrives; the menu takes
// one choice only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/OOP.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Tweens.h"

struct PauseSelectEvent {
    std::string action;  // "Resume", "Restart", "Songbook" or "ChangeDifficulty"
};

class PausedUI : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(PausedUI)

  public:
    using Done = std::function<void()>;

    // Built in content coordinates, the buttons waiting above the top edge.
    static std::shared_ptr<PausedUI> create();

    void init() {}
    // The first choice hides the menu and is delivered when the hide has
    // brought its piece to the centre; later choices are ignored.
    void onSelect(const std::string& action);
    // The buttons drop in, their captions grow, then "Change Difficulty":
    // 1000 ms in all.
    void show(Done done = {});
    // After 100 ms the piece of the action flies to the centre in 500 ms
    // (then done); every other piece shrinks away meanwhile.
    void hide(const std::string& action, Done done = {});
    bool chosen() const { return chosen_; }

    struct RoundButton {
        std::shared_ptr<zirvo::ActionButton> button;
        engine::ObjectPtr effectSprite;  // the inner glow
        std::shared_ptr<engine::Text> label;
        engine::TweenHandle glow;
    };
    RoundButton btnSongbook, btnRestart, btnResume;
    engine::GroupPtr groupChangeDiff;
    std::shared_ptr<zirvo::ActionZoomButton> btnChangeDifficulty;
    std::map<std::string, engine::ObjectPtr> objects;  // action name to its piece

    struct Events {
        engine::Signal<const PauseSelectEvent&> onSelect;
    } events;

  private:
    void build();
    void makeRoundButton(RoundButton& b, const std::string& action, const char* icon, float share);
    void makeChangeDifficulty();

    bool chosen_ = false;
};
