#include "auxiliary/ZirvoUtils/FloatButtonManagerStrova.h"

#include <optional>

namespace zirvo {

namespace {

struct Shared {
    FloatMenuParts parts = defaultFloatMenuParts();
    std::optional<FloatMenus> menus;
};

Shared& shared() {
    static Shared s;
    return s;
}

}  // namespace

std::shared_ptr<FloatButtonManagerStrova> FloatButtonManagerStrova::create(
    const std::string& mode) {
    auto m = std::make_shared<FloatButtonManagerStrova>();
    auto it = menus().find(mode);
    m->build(mode, it == menus().end() ? nullptr : &it->second, look(), parts());
    return m;
}

FloatMenuParts& FloatButtonManagerStrova::parts() {
    return shared().parts;
}

FloatMenus& FloatButtonManagerStrova::menus() {
    auto& s = shared();
    if (!s.menus) s.menus = readFloatMenus("FloatButtonManagerStrova");
    return *s.menus;
}

const FloatMenuLook& FloatButtonManagerStrova::look() {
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
    shared() = Shared{};
}

}  // namespace zirvo
