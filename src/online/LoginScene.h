#pragma once
// "LoginScene", the first scene of a normal start, over the sky that the
// start-up made. It reads the saved settings and player, loads the four
// texture atlases, decides how the player is signed in, and hands over to
// "LoadingScene": at once for a stored player (who signs in again in the
// background), else once a sign-in has completed. It draws nothing of its
// own: the player sees the sky, the bridge's wait indicator and dialogs, and
// the log-in popups.
//
// Roads, as the scene is entered:
//   - a stored player: the background sign-in, "LoadingScene" ~50 ms later;
//   - nobody signed in and no refresh in this run (a first start): the
//     device lookup ("Loading..."); an account found with a Google or social
//     id offers LoginFound ("Yes": that provider's sign-in; "No": as below);
//   - otherwise: the tutorial not passed, `inTutorial` is set and the player
//     signs in anonymously (a 10 s watchdog shows an error dialog, whose "OK"
//     shows the connect popup); the tutorial passed, the connect popup.
// A provider sign-in that comes to nothing shows the connect popup again.
//
// Others enter it by name: the bridge's restartGame (after a log-out or an
// account switch), the song book when nobody is signed in. Every entry builds
// it anew; leaving removes it.
#include <functional>
#include <memory>

#include "frame/Records.h"
#include "frame/Storyboard.h"
#include "online/PopupLogin.h"

class LoginScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "LoginScene";
    static constexpr const char* loadingScene = "LoadingScene";
    static constexpr const char* atlases[] = {"compressable1", "compressable2", "non_compressable1",
                                              "non_compressable2"};
    static constexpr double kAtlasStepMs = 10;
    static constexpr double kWatchdogMs = 10000;
    static constexpr const char* errorTitle = "Error";
    static constexpr const char* errorMessage =
        "An error occurred while signing in your account, please try again";

    LoginScene();
    ~LoginScene() override;

    void createScene(const StoryboardEvent& event) override;
    void enterScene(const StoryboardEvent& event) override;
    void didExitScene(const StoryboardEvent& event) override;

    // The connect popup (made on first use and kept); nothing while it shows
    // or once the scene has been removed.
    void showPopupLogin();
    // Anonymous sign-in with its watchdog.
    void loginAnonymous();
    void loginFacebook();
    void loginGoogle();
    // "LoadingScene" with "slideUp" over 800 ms, unless it is shown already.
    void gotoLoadingScene();
    // "Error", retained; "OK" closes it and runs retry.
    void showLoginError(std::function<void()> retry);
    void showPopupLoginFound(const BackendUser& user, std::function<void()> onLogin,
                             std::function<void()> onCancel);
    // The four atlases, one every 10 ms, then done on a fifth timer.
    void loadTextures(std::function<void()> done);
    void startWithoutAccount();

    // The creation started the device lookup: the entry does nothing.
    bool skipEnterScene = false;
    std::shared_ptr<LoginConnect> loginConnect;

  private:
    void deviceLookup();
    void loadAtlasFrom(std::size_t index, std::function<void()> done);
    // Runs fn on this scene if it is still there.
    template <typename F>
    auto guarded(F fn) {
        return [weak = std::weak_ptr<LoginScene*>(self_), fn = std::move(fn)] {
            if (auto self = weak.lock()) fn(**self);
        };
    }

    // Timers, replies and popups hold the scene through this: once the
    // scene is gone, a late one does nothing.
    std::shared_ptr<LoginScene*> self_ = std::make_shared<LoginScene*>(this);
};
