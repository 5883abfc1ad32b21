#pragma once
// The floating menu button of the chord app: a square button near the top
// right corner whose items unfold downwards in a column, captions shown as
// written (a row's getLabel gives a key for the text table instead).
#include <memory>
#include <string>

#include "auxiliary/ZirvoUtils/FloatMenu.h"

namespace zirvo {

class FloatButtonManagerStrova : public FloatMenu {
    ZIRVO_ROOT_CLASS(FloatButtonManagerStrova)

  public:
    // Throws WidgetError for a mode without a menu.
    static std::shared_ptr<FloatButtonManagerStrova> create(const std::string& mode);

    // The text table (for rows with getLabel); the localizer by default.
    static FloatMenuParts& parts();
    static FloatMenus& menus();
    static const FloatMenuLook& look();
    static void reset();
};

}  // namespace zirvo
