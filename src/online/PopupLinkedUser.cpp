/*
 * Builds the popup that names an already linked account on the stage, and gives it a back key that
 * closes it without dispatching an event.
 */
#include "online/PopupLinkedUser.h"

std::string PopupLinkedUser::messageFor(const BackendUser& user) {
    if (!user.email) return title;
    return "Your email \"" + *user.email + "\" already linked with this account";
}

std::shared_ptr<PopupLinkedUser> PopupLinkedUser::create(const BackendUser& user) {
    auto p = std::make_shared<PopupLinkedUser>();
    p->build(user, messageFor(user), buttonTint);
    p->placeOnStage();
    p->chooseAvatar(user);
    std::weak_ptr<PopupLinkedUser> weak = p;
    p->onKeyEvent = [weak] {
        if (auto self = weak.lock()) self->onBackKey();
    };
    return p;
}

void PopupLinkedUser::onBackKey(Done done) {
    auto dismissed = onDismissed;
    // The empty name makes answer() skip the dispatch; the handler copied above runs last, after
    // the popup's removal.
    answer("", [done, dismissed] {
        if (done) done();
        if (dismissed) dismissed();
    });
}
