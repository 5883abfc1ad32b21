#include "auxiliary/ZirvoUtils/FloatButtonManager.h"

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

std::shared_ptr<FloatButtonManager> FloatButtonManager::create(const std::string& mode) {
    auto m = std::make_shared<FloatButtonManager>();
    auto it = menus().find(mode);
    m->build(mode, it == menus().end() ? nullptr : &it->second, look(), parts());
    return m;
}

FloatMenuParts& FloatButtonManager::parts() {
    return shared().parts;
}

FloatMenus& FloatButtonManager::menus() {
    auto& s = shared();
    if (!s.menus) s.menus = readFloatMenus("FloatButtonManager");
    return *s.menus;
}

const FloatMenuLook& FloatButtonManager::look() {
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
    shared() = Shared{};
}

}  // namespace zirvo
