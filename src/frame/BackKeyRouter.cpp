#include "frame/BackKeyRouter.h"

#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/utils.h"
#include "frame/Storyboard.h"

bool BackKeyRouter::handle(const engine::KeyEvent& key) {
    zirvo::print("press key: " + key.keyName);
    if (key.keyName != "back") return false;
    if (key.phase != engine::KeyPhase::Up) return true;

    // Only the last popup is asked; the ones before it never are.
    if (const auto* last = zirvo::showPopup().last(); last && last->onKeyEvent) {
        auto onKeyEvent = last->onKeyEvent;  // the popup may remove itself
        onKeyEvent();
        return true;
    }
    auto& storyboard = Storyboard::get();
    auto scene = storyboard.getScene(storyboard.getCurrentSceneName());
    if (!scene || scene->lockBack) return true;
    if (scene->onKeyEvent) return scene->onKeyEvent();
    return true;
}
