/*
 * Makes the copy's dialogs and indicators by constructing an object and then running the inherited
 * assemble on it. The entry points reach these through a module holding a plate and two factories.
 * Loading publishes the three class records under their names.
 */
#include "auxiliary/DialogMessage.h"

#include "frame/PopupBg.h"

namespace legacy {

float dialogUnit() {
    return popupUnit();
}

IndicatorPlate indicatorPlate() {
    return {.width = 260, .height = 110, .baseScale = PopupBg::defaultBaseScale(), .alpha = 1};
}

std::shared_ptr<DialogMessage> DialogMessage::create(DialogParams params) {
    auto d = std::make_shared<DialogMessage>();
    d->assemble(std::move(params));
    return d;
}

std::shared_ptr<ActivityIndicator> ActivityIndicator::create(const IndicatorPlate& plate) {
    auto a = std::make_shared<ActivityIndicator>();
    a->assemble(plate);
    return a;
}

const std::shared_ptr<const zirvo::ClassRecord>& Dialog::classOf() {
    static const auto record = zirvo::declareClass("Dialog");
    return record;
}

DialogModule& Dialog::module() {
    // Built on first use and kept for the run, so its plate is computed once. The unqualified
    // names in the factories mean this namespace's classes; the results are handed on as the live
    // base classes.
    static DialogModule m(
        indicatorPlate(),
        {.dialog = [](DialogParams p) -> std::shared_ptr<::DialogMessage> {
             return DialogMessage::create(std::move(p));
         },
         .indicator = [](const IndicatorPlate& p) -> std::shared_ptr<::ActivityIndicator> {
             return ActivityIndicator::create(p);
         }});
    return m;
}

void loadDialogMessage() {
    for (const auto& record :
         {Dialog::classOf(), DialogMessage::classOf(), ActivityIndicator::classOf()})
        zirvo::publishClass(record);
}

}  // namespace legacy
