#pragma once
// The linked-account popup: the Google or social profile an anonymous player
// tried to connect belongs to another account, which the backend named. It
// shows that account (picture, name, the e-mail it is known by) and asks
// "Do you want to login with this account?". It is the found-account popup
// with another message: "Yes" and "No" hide it, take it off the display and
// dispatch "performLogin" or "performCancel"; what they lead to is the
// bridge's. The back key only closes it (no event; onDismissed runs after):
// the player stays as before.
//
// It goes on the stage's overlay, above the current scene.
#include <functional>
#include <memory>
#include <string>

#include "online/PopupLogin.h"

class PopupLinkedUser : public AccountPopup {
    ZIRVO_CLASS(PopupLinkedUser, AccountPopup)

  public:
    static constexpr const char* title = "This account already linked before";
    static constexpr engine::Color buttonTint{1 / 255.0f, 141 / 255.0f, 173 / 255.0f, 1};

    // "This account already linked before", or, for an account with an
    // e-mail: Your email "<address>" already linked with this account.
    static std::string messageFor(const BackendUser& user);

    // Hidden, on the stage; show() brings it up.
    static std::shared_ptr<PopupLinkedUser> create(const BackendUser& user);

    // The back key: hides and removes it, then done. No event.
    void onBackKey(Done done = {});
    // Runs once the back key has closed it.
    std::function<void()> onDismissed;
};
