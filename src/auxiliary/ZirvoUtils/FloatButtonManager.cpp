/*
 * Supplies one look for FloatMenu and ties it to parts and menus kept for the whole run. create
 * goes through make, which finds the mode in menus() and hands build copies of look() and parts(),
 * so a change to parts() reaches only managers created afterwards.
 */
#include "auxiliary/ZirvoUtils/FloatButtonManager.h"

namespace zirvo {

namespace {

FloatMenuShared& shared() {
    static FloatMenuShared s("FloatButtonManager");
    return s;
}

}  // namespace

std::shared_ptr<FloatButtonManager> FloatButtonManager::create(const std::string& mode) {
    return make<FloatButtonManager>(mode);
}

FloatMenuParts& FloatButtonManager::parts() {
    return shared().parts;
}

FloatMenus& FloatButtonManager::menus() {
    return shared().menus();
}

const FloatMenuLook& FloatButtonManager::look() {
    // With sizeUnits the offsets count menu button heights: a button 100 high puts its items at
    // 120, 240 and 360.
    static const FloatMenuLook look{
        .menuImage = {"float_button.png", false, true},
        .itemImage = {"float_button.png", false, true},
        .icons = {{"menu", {"float_icon_menu.png", false, true}},
                  {"close", {"float_icon_close.png", false, true}},
                  {"back", {"float_icon_back.png", false, true}}},
        .firstY = 1.2f,
        .stepY = 1.2f,
        .sizeUnits = true,
        .fontSize = 20,
        .bubbleImage = "gfx/image/{res}/label_bg.png",
        .captionY = -1,
    };
    return look;
}

void FloatButtonManager::reset() {
    shared().reset();
}

}  // namespace zirvo
