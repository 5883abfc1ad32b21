#include "online/OnlineDialogs.h"

#include "ZirvoUtils/utils.h"
#include "engine/system/NativeServices.h"
#include "frame/Localizer.h"
#include "frame/TouchBlocker.h"

OnlineDialogs& OnlineDialogs::get() {
    static OnlineDialogs d;
    return d;
}

void OnlineDialogs::reset() {
    get() = OnlineDialogs();
}

void OnlineDialogs::showDialog(const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons,
                               std::function<void(int)> choice) {
    if (auto& show = get().show) {
        show(title, message, buttons, std::move(choice));
        return;
    }
    engine::NativeServices::get().showAlert(title, message, buttons,
                                            [choice = std::move(choice)](int index) {
                                                if (choice) choice(index < 0 ? 0 : index + 1);
                                            });
}

void OnlineDialogs::showIndicator(const std::string& text) {
    if (auto& f = get().showActivityIndicator) {
        f(text);
        return;
    }
    setDisableTouch(true);
}

void OnlineDialogs::hideIndicator() {
    if (auto& f = get().hideActivityIndicator) {
        f();
        return;
    }
    setDisableTouch(false);
}

std::string OnlineDialogs::text(std::string_view key) {
    if (auto& f = get().localize) return f(key);
    try {
        if (auto t = Localizer::getString(key)) return *t;
    } catch (const LocalizerError& e) {
        zirvo::print(std::string("OnlineDialogs: ") + e.what());
    }
    return std::string(key);
}
