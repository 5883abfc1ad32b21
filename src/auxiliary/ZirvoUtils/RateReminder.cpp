/*
 * Asks for a rating through the native alert and remembers a refusal or a followed link in a
 * protected file. showReminder reads the record once and keeps it; the alert's reply comes later
 * through answer, which may call switchOff to write the flag.
 */
#include "auxiliary/ZirvoUtils/RateReminder.h"

#include <vector>

#include "ZirvoUtils/utils.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"

using nlohmann::json;

namespace zirvo {

namespace {

// The record of "user.rem", or a fresh one when the file fails its check or
// holds no record.
json readRecord() {
    auto loaded = utils::loadData(RateReminder::file, true);
    if (loaded.modified.value_or(false) || !loaded.record || !loaded.record->is_object())
        return {{"disabled", false}};
    return *loaded.record;
}

// A missing flag, or one that is not a boolean, counts as not disabled.
bool disabled(const json& record) {
    auto it = record.find("disabled");
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

RateReminder::RateReminder(const RateLinkSettings& settings) {
    const bool amazon = engine::System::get().info().targetStore == "amazon";
    rateUrl_ = amazon ? settings.amazonLinkBase + "?p=" + settings.storeId
                      : settings.androidLinkBase + "?id=" + settings.storeId;
}

std::optional<bool> RateReminder::showReminder() {
    if (!reminderData) reminderData = readRecord();
    if (disabled(*reminderData)) return true;
    engine::NativeServices::get().showAlert(
        title, message, {buttons.begin(), buttons.end()},
        [this, alive = std::weak_ptr<bool>(alive_)](int button) {
            // The alert can outlive the reminder, so the flag is tested before this is used.
            auto flag = alive.lock();
            if (flag && *flag) answer(button);
        });
    return std::nullopt;
}

// The index follows the order of buttons: 0 rates, 2 declines, and other values fall through.
void RateReminder::answer(int button) {
    if (button == 0) {
        if (!engine::NativeServices::get().openURL(rateUrl_))
            zirvo::print("RateReminder: the rating link did not open");
        switchOff();
    } else if (button == 2) {
        switchOff();
    }
}

void RateReminder::switchOff() {
    // The game's reminder may have counted plays meanwhile: its fields stay.
    json record = readRecord();
    record["disabled"] = true;
    // The held copy is updated too, so the next showReminder returns true without reading the
    // file.
    reminderData = record;
    utils::saveData(record, file, true);
}

}  // namespace zirvo
