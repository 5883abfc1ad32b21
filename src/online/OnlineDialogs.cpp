/*
 * Routes messages, the wait indicator and localized texts either to a function stored in one
 * process-wide object or, where none is set, to the widget kit and the localizer. Each call looks
 * at its own slot when it runs, so replacing one function leaves the others on their defaults.
 * Both question dialogs turn their different ways of closing into one integer answer for the
 * caller.
 */
#include "online/OnlineDialogs.h"

#include "ZirvoUtils/utils.h"
#include "frame/Dialog.h"
#include "frame/Localizer.h"
#include "online/PopupLinkedUser.h"

OnlineDialogs& OnlineDialogs::get() {
    static OnlineDialogs d;
    return d;
}

// Assigning a fresh object empties every slot at once; references from get() stay valid, as the
// object itself stays in place.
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
    // A dialog closed by the back key answers 0, so that its caller goes on.
    Dialog::module().show({.title = title,
                           .message = message,
                           .listener =
                               [choice](const DialogEvent& e) {
                                   if (choice) choice(e.index);
                               },
                           .tblNameButton = buttons,
                           .onDismiss =
                               [choice] {
                                   if (choice) choice(0);
                               }});
}

void OnlineDialogs::showLinkedUserPopup(const BackendUser& user, std::function<void(int)> choice) {
    if (auto& f = get().showLinkedUser) {
        f(user, std::move(choice));
        return;
    }
    auto popup = PopupLinkedUser::create(user);
    popup->addEventListener("performLogin", [choice](const zirvo::WidgetEvent&) {
        if (choice) choice(2);
    });
    popup->addEventListener("performCancel", [choice](const zirvo::WidgetEvent&) {
        if (choice) choice(1);
    });
    // The back key sends neither event, so this is the one path that reports 0.
    popup->onDismissed = [choice] {
        if (choice) choice(0);
    };
    popup->show();
}

void OnlineDialogs::showIndicator(const std::string& text) {
    if (auto& f = get().showActivityIndicator) {
        f(text);
        return;
    }
    Dialog::showActivityIndicator(text);
}

void OnlineDialogs::hideIndicator() {
    if (auto& f = get().hideActivityIndicator) {
        f();
        return;
    }
    Dialog::hideActivityIndicator();
}

// A text missing from the localizer falls through to the key silently; a lookup that throws
// LocalizerError is logged first, then gives the key too.
std::string OnlineDialogs::text(std::string_view key) {
    if (auto& f = get().localize) return f(key);
    try {
        if (auto t = Localizer::getString(key)) return *t;
    } catch (const LocalizerError& e) {
        zirvo::print(std::string("OnlineDialogs: ") + e.what());
    }
    return std::string(key);
}
