#pragma once
// The floating menu button of apps that use the library with their own
// device metrics, image utilities and text table: a round button at the
// manager's origin whose items unfold in a column under it, each caption
// looked up by key.
#include <memory>
#include <string>

#include "auxiliary/ZirvoUtils/FloatMenu.h"

namespace zirvo {

class FloatButtonManager : public FloatMenu {
    ZIRVO_ROOT_CLASS(FloatButtonManager)

  public:
    // A closed manager of the mode's menu. Throws WidgetError for a mode
    // without a menu.
    static std::shared_ptr<FloatButtonManager> create(const std::string& mode);

    // What the using app supplies; by default the library's device metrics,
    // nine-slice images and the localizer.
    static FloatMenuParts& parts();
    // The menus by mode, read from float_menus.json on first use.
    static FloatMenus& menus();
    static const FloatMenuLook& look();
    // Back to the defaults and the file's menus (tests start clean).
    static void reset();
};

}  // namespace zirvo
