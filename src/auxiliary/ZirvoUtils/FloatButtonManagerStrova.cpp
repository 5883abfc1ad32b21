/*
 * Supplies a second look for FloatMenu, with a shared object of its own, so parts or menus changed
 * here do not touch the other manager.
 */
#include "auxiliary/ZirvoUtils/FloatButtonManagerStrova.h"

namespace zirvo {

namespace {

FloatMenuShared& shared() {
    // The string is the key the menus are filed under in float_menus.json, so the two must match.
    static FloatMenuShared s("FloatButtonManagerStrova");
    return s;
}

}  // namespace

std::shared_ptr<FloatButtonManagerStrova> FloatButtonManagerStrova::create(
    const std::string& mode) {
    return make<FloatButtonManagerStrova>(mode);
}

FloatMenuParts& FloatButtonManagerStrova::parts() {
    return shared().parts;
}

FloatMenus& FloatButtonManagerStrova::menus() {
    return shared().menus();
}

const FloatMenuLook& FloatButtonManagerStrova::look() {
    // Offsets are design units: at a device scale of 2 the first item stops at 264 and the second
    // at 434. Of the button and icon pictures only "back" is a loose file.
    static const FloatMenuLook look{
        .menuFromRightEdge = true,
        .menuX = 85,
        .menuY = 50,
        .menuImage = {"shape_background.png"},
        .itemImage = {"shape_background.png"},
        .icons = {{"menu", {"shape_menu.png"}},
                  {"close", {"shape_closebtt.png"}},
                  {"back", {"backgrounds/back.png", true}}},
        .columnAtMenuX = true,
        .firstY = 132,
        .stepY = 85,
        .stepFollowsDirection = false,
        .captionIsKey = false,
        .fontSize = 25,
        .fontHalvedAtSd = false,
        .bubbleNineSlice = false,
        .bubbleImage = "backgrounds/menu_bg_for_text.png",
        .bubbleHeightScale = 1.2f,
        .captionFromRightEdge = true,
        .captionX = 80,
    };
    return look;
}

void FloatButtonManagerStrova::reset() {
    shared().reset();
}

}  // namespace zirvo
