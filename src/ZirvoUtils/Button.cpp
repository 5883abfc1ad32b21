/*
 * Turns press, drag and release into the focus-guarded calls of the button protocol, and passes
 * sound names to a single hook shared by the whole program.
 */
#include "ZirvoUtils/Button.h"

namespace zirvo {

namespace {

ButtonSoundHook& soundHook() {
    static ButtonSoundHook hook;
    return hook;
}

}  // namespace

void setButtonSoundHook(ButtonSoundHook hook) {
    soundHook() = std::move(hook);
}

void playButtonSound(const std::string& sound) {
    if (auto& hook = soundHook()) hook(sound);
}

bool Button::onPress(engine::TouchEvent& event) {
    onTouchIn(event);
    gainFocus(event.id);
    return true;
}

bool Button::onDrag(engine::TouchEvent& event) {
    if (isFocused && !isWithinBounds(*this, event.x, event.y)) {
        releaseFocus();
        onTouchOut(event);
    }
    return false;
}

bool Button::onRelease(engine::TouchEvent& event) {
    if (!isFocused) return false;
    // Focus is given up before the callbacks run, so the press is already over when onTouchOut and
    // performAction start.
    releaseFocus();
    onTouchOut(event);
    if (!isWithinBounds(*this, event.x, event.y)) return false;
    return performAction(event);
}

}  // namespace zirvo
