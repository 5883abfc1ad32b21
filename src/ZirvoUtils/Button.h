#pragma once
// The press protocol shared by the kit's buttons: a press takes the finger's
// focus, sliding off gives it up, and only a release inside while the focus
// is still held performs the action. Subclasses give onTouchIn, onTouchOut
// and performAction their meaning.
#include <functional>
#include <memory>
#include <string>

#include "ZirvoUtils/Widget.h"

namespace zirvo {

// Where button sounds go (a sound name); the sound layer takes this over
// when it loads (SoundManager::playSound). Until then a sound goes nowhere.
using ButtonSoundHook = std::function<void(const std::string& sound)>;
void setButtonSoundHook(ButtonSoundHook hook);
void playButtonSound(const std::string& sound);

class Button : public Widget {
    ZIRVO_CLASS(Button, Widget)

  public:
    Button() = default;
    // noTouch: a button without a listener of its own, driven by a container
    // that routes touches to it.
    explicit Button(bool noTouch) : Widget(noTouch) {}

    // onTouchIn, then the touch's focus; always handled, also when disabled.
    bool onPress(engine::TouchEvent& event) override;
    // Leaving the bounds while focused gives the focus up and calls onTouchOut.
    bool onDrag(engine::TouchEvent& event) override;
    // Inside with the focus: onTouchOut, then performAction's result. A release
    // outside that still holds the focus (a fast swipe that never reported a
    // move outside) gives it up and calls onTouchOut, without the action.
    bool onRelease(engine::TouchEvent& event) override;

    virtual void onTouchIn(engine::TouchEvent&) {}
    virtual void onTouchOut(engine::TouchEvent&) {}
    virtual bool performAction(engine::TouchEvent&) { return false; }

    // Recorded only: no button of the kit plays a press sound.
    void setSoundFx(std::string sound) { soundFx = std::move(sound); }
    void setNoSound(bool flag) { noSound = flag; }

    bool isEnabled = true;
    std::string soundFx;
    bool noSound = false;
};

}  // namespace zirvo
