#pragma once
// The module DialogMessage: an older copy of the game's dialog module. It
// defines Dialog, DialogMessage and ActivityIndicator again, built on the
// live module's one implementation; the one difference is the wait
// indicator's plate: 260 x 110 dialog units at PopupBg's default scale,
// fully opaque. Nothing loads it; loadDialogMessage() makes its classes the
// ones the three names give.
#include <memory>
#include <string>
#include <vector>

#include "frame/Dialog.h"

namespace legacy {

// The copy's length unit (the same rule as popupUnit).
float dialogUnit();
// The copy's indicator plate.
IndicatorPlate indicatorPlate();

class DialogMessage : public ::DialogMessage {
    ZIRVO_ROOT_CLASS(DialogMessage)

  public:
    static std::shared_ptr<DialogMessage> create(DialogParams params);
};

class ActivityIndicator : public ::ActivityIndicator {
    ZIRVO_CLASS(ActivityIndicator, zirvo::Popup)

  public:
    static std::shared_ptr<ActivityIndicator> create(
        const IndicatorPlate& plate = indicatorPlate());
};

// The copy's static entry points, with dialogs and an indicator of its own.
class Dialog : public DialogEntryPoints<Dialog> {
  public:
    static const std::shared_ptr<const zirvo::ClassRecord>& classOf();
    static DialogModule& module();
};

// Loads the module DialogMessage: Dialog, DialogMessage and
// ActivityIndicator name the copy's classes from now on. (The older log-in
// panels share this namespace with a load() of their own.)
void loadDialogMessage();

}  // namespace legacy
