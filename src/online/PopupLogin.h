#pragma once
// The popups of the sign-in road. They only report the player's choice, as an
// event on themselves; their owner does the signing in. Sizes are in
// popupUnit (u); texts are fixed English texts.
//
// LoginConnect, the connect popup: "Connect with Facebook", "Connect with
// Google" and "Later". The owner inserts it into its view and shows it; after
// each answer it stays there, hidden, to be shown again. Each button hides it
// and then dispatches "loginFacebook", "loginGoogle" or "loginAnonymous". It
// has no back-key operation: the key goes to the scene behind it. Owners that
// listen only to the first two (the song book) have "Later" just close it.
//
//   auto connect = LoginConnect::create();
//   view()->insert(connect);
//   connect->addEventListener("loginGoogle", [](const zirvo::WidgetEvent&) {
//       FirebaseBridge::get().loginGoogle([] {}, [] { refresh(); });
//   });
//   if (!connect->showState.value_or(false)) connect->show();
//
// LoginFound, the found-account popup: the account last signed in on this
// device (picture, name) and "Do you want to login with this account?". It
// lives once: "Yes" and "No" hide it, take it off the display, and dispatch
// "performLogin" or "performCancel"; the back key answers "No".
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/Popup.h"
#include "engine/display/Geometry.h"
#include "frame/Records.h"

// The provider colours of the connect buttons and the account screen.
namespace providerColours {
inline constexpr engine::Color social{46 / 255.0f, 76 / 255.0f, 138 / 255.0f, 1};
inline constexpr engine::Color google{220 / 255.0f, 78 / 255.0f, 66 / 255.0f, 1};
// A pressed button shows its colour at this opacity.
inline constexpr float pressedAlpha = 0.9f;
}  // namespace providerColours

class LoginConnect : public zirvo::Popup {
    ZIRVO_CLASS(LoginConnect, Popup)

  public:
    static constexpr const char* message =
        "Connect to Keylark to play with other player and earn 5 zirvo";
    static constexpr float kWidth = 470, kHeight = 280;  // u

    // Hidden, on no display yet: the owner inserts it.
    static std::shared_ptr<LoginConnect> create();

    std::shared_ptr<zirvo::SlicedImage> plate;
    std::shared_ptr<engine::Text> messageText;
    std::shared_ptr<zirvo::ActionButton> buttonFacebook, btnGoogle;
    std::shared_ptr<zirvo::ActionZoomButton> btnLater;
    // Never shown, so it never fires.
    std::shared_ptr<zirvo::ActionZoomButton> btnBack;

  private:
    // Hides, then dispatches the event.
    void answer(const char* event);
};

// What the found-account and the linked-account popups share: a plate with a
// message, the account's picture and name, the question, and "No" / "Yes".
// Both buttons (and the owner's back key) hide the popup and take it off the
// display; then "performCancel" or "performLogin" is dispatched.
class AccountPopup : public zirvo::Popup {
    ZIRVO_CLASS(AccountPopup, Popup)

  public:
    static constexpr const char* question = "Do you want to login with this account?";
    static constexpr float kWidth = 400, kHeight = 260;  // u
    static constexpr float kAvatarWidth = 60;            // u

    // A picture of the documents folder in the avatar's place (the one
    // before goes).
    void showUserAvatar(const std::string& localPath);
    // The default picture, kept as `avatar`.
    void showDefaultAvatar();
    // Hides, takes the popup off the display, then done.
    void hide(Done done = {}) override;

    std::shared_ptr<zirvo::SlicedImage> plate;
    std::shared_ptr<engine::Text> titleText, nameText, questionText;
    // The default picture while it shows, else null.
    std::shared_ptr<engine::Image> avatar;
    // The picture shown now (default or the account's).
    std::shared_ptr<engine::Image> picture;
    std::shared_ptr<zirvo::ActionZoomButton> btnNo, btnYes;

  protected:
    // Lays out the content for the user; the picture is chosen by
    // chooseAvatar once the popup is held by a shared pointer.
    void build(const BackendUser& user, const std::string& title, engine::Color buttonTint);
    void chooseAvatar(const BackendUser& user);
    // The first answer only: hides, then dispatches the event (none for
    // an empty name), then runs after.
    void answer(const char* event, std::function<void()> after = {});

  private:
    void placePicture(std::shared_ptr<engine::Image> image);
    engine::GroupPtr content_;
    float avatarX_ = 0, avatarY_ = 0;
    bool answered_ = false;
};

class LoginFound : public AccountPopup {
    ZIRVO_CLASS(LoginFound, AccountPopup)

  public:
    static constexpr const char* title = "We found an account logged in on this device before";
    static constexpr engine::Color buttonTint{1 / 255.0f, 141 / 255.0f, 176 / 255.0f, 1};

    // Hidden, on no display yet: the owner inserts it and shows it.
    static std::shared_ptr<LoginFound> create(const BackendUser& user);
};
