/*
 * Decides how a player gets into the game: with the stored account, with an account last used on
 * the device, as a guest, or by choosing in a popup. createScene loads settings and record; if
 * they show no earlier player it looks the device up, otherwise enterScene carries on. Both ways
 * load the atlases first, in small timed steps. The logins themselves are FirebaseBridge's work,
 * and their success callbacks lead to gotoLoadingScene, while a failed provider login reopens the
 * popup.
 */
#include "online/LoginScene.h"

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/TextureManager.h"
#include "frame/Application.h"
#include "frame/Dialog.h"
#include "online/FirebaseBridge.h"
#include "online/OnlineDialogs.h"

LoginScene::LoginScene() {
    // The back key does nothing here when no popup takes it.
    onKeyEvent = [] { return true; };
}

LoginScene::~LoginScene() = default;

void LoginScene::createScene(const StoryboardEvent&) {
    auto& app = Application::get();
    app.loadSettings();
    app.loadUserData();
    // Loaded once, here, for the whole run.
    FirebaseBridge::get();
    // Needs the record loaded above. A player who logged out has no provider either, but a record
    // with lastUpdateUser set skips the lookup and goes through enterScene.
    if (!app.checkSignedInUser() && !app.lastUpdateUser) {
        // Keeps enterScene from loading the atlases a second time and choosing a way on while the
        // lookup is still running.
        skipEnterScene = true;
        deviceLookup();
    }
}

void LoginScene::enterScene(const StoryboardEvent&) {
    if (skipEnterScene) return;
    loadTextures(guarded([](LoginScene& scene) {
        if (Application::get().checkSignedInUser()) {
            // The sign-in goes on in the background; it only updates the
            // record, and nothing of it holds the player up.
            FirebaseBridge::get().signIn([] {});
            // Has to follow signIn, which puts the indicator up before it returns. The callback
            // passed above is empty because the scene change is made here, without waiting for the
            // account.
            OnlineDialogs::hideIndicator();
            scene.gotoLoadingScene();
        } else {
            scene.startWithoutAccount();
        }
    }));
}

void LoginScene::didExitScene(const StoryboardEvent&) {
    Storyboard::get().removeScene(kName);
}

void LoginScene::deviceLookup() {
    loadTextures(guarded([](LoginScene& scene) {
        FirebaseBridge::get().getLastUserForDevice(
            [weak = std::weak_ptr<LoginScene*>(scene.self_)](const BackendReply& reply) {
                // The reply can arrive after the scene has been removed; it is then ignored.
                auto self = weak.lock();
                if (!self) return;
                LoginScene& s = **self;
                // An error, a reply that is not an object and a record with neither id are all
                // treated alike: the player starts as if the device were unknown.
                const bool found =
                    !reply.isError && reply.result.is_object() &&
                    (reply.result.contains("facebookId") || reply.result.contains("googleId"));
                if (!found) {
                    s.startWithoutAccount();
                    return;
                }
                // The record only chooses the provider; the provider's own
                // sign-in decides the account.
                const BackendUser user = reply.result.get<BackendUser>();
                // Anything that is not Google goes to the social login, which is the only other
                // provider a found record can lead to here.
                const bool google = Application::checkProvider(user) == Application::googleProvider;
                s.showPopupLoginFound(
                    user, s.guarded([google](LoginScene& scene) {
                        if (google)
                            scene.loginGoogle();
                        else
                            scene.loginFacebook();
                    }),
                    s.guarded([](LoginScene& scene) { scene.startWithoutAccount(); }));
            });
    }));
}

void LoginScene::loadTextures(std::function<void()> done) {
    loadAtlasFrom(0, std::move(done));
}

// Loads one atlas per timer step, so the main loop gets a turn between them. The end has a step of
// its own: with two atlases, steps 0 and 1 load and step 2 calls done. So done does not run inside
// loadTextures, even with an empty list.
void LoginScene::loadAtlasFrom(std::size_t index, std::function<void()> done) {
    zirvo::timer::performWithDelay(kAtlasStepMs, guarded([index, done](LoginScene& scene) {
                                       if (index == std::size(atlases)) {
                                           if (done) done();
                                           return;
                                       }
                                       zirvo::TextureManager::loadAtlas(atlases[index], true);
                                       scene.loadAtlasFrom(index + 1, done);
                                   }));
}

void LoginScene::startWithoutAccount() {
    auto& app = Application::get();
    // A setting that was not stored counts as a tutorial not yet passed. Such a player is signed
    // in as a guest without being asked, and inTutorial later sends LoadingScene to the tutorial
    // song.
    if (!app.settings.passTutorial.value_or(false)) {
        app.inTutorial = true;
        loginAnonymous();
    } else {
        showPopupLogin();
    }
}

void LoginScene::loginAnonymous() {
    // A success that comes after the watchdog still takes the player on.
    FirebaseBridge::get().signInAnonymous(
        guarded([](LoginScene& scene) { scene.gotoLoadingScene(); }));
    // The bridge reports no failure of an anonymous sign-in, so this timer is how the scene learns
    // of one. It is not cancelled on success; the scene name tells it whether the player has
    // already gone on.
    zirvo::timer::performWithDelay(
        kWatchdogMs, guarded([](LoginScene& scene) {
            if (Storyboard::get().getCurrentSceneName() != kName) return;
            OnlineDialogs::hideIndicator();
            scene.showLoginError(scene.guarded([](LoginScene& s) { s.showPopupLogin(); }));
        }));
}

// The failure callback runs only when there is no account to fall back on or the player turned the
// login down. With a firebaseId on record the bridge treats a failed login as a success, and the
// player goes on to loading.
void LoginScene::loginFacebook() {
    FirebaseBridge::get().loginFacebook(
        guarded([](LoginScene& scene) { scene.gotoLoadingScene(); }), {},
        guarded([](LoginScene& scene) { scene.showPopupLogin(); }));
}

void LoginScene::loginGoogle() {
    FirebaseBridge::get().loginGoogle(guarded([](LoginScene& scene) { scene.gotoLoadingScene(); }),
                                      {},
                                      guarded([](LoginScene& scene) { scene.showPopupLogin(); }));
}

void LoginScene::gotoLoadingScene() {
    auto& board = Storyboard::get();
    // A second success, such as a guest sign-in answering late after another login has worked,
    // must not start the transition again.
    if (board.getCurrentSceneName() == loadingScene) return;
    board.gotoScene(loadingScene, {.effect = "slideUp", .time = 800});
}

void LoginScene::showPopupLogin() {
    // The bridge calls this too, when it restarts the game, so the view is checked before anything
    // is put into it.
    if (!view() || view()->isDestroyed()) return;
    // The popup is built once and then shown again. The listeners are added only at that point;
    // adding them on each show would start several logins for one press.
    if (!loginConnect) {
        loginConnect = LoginConnect::create();
        view()->insert(loginConnect);
        loginConnect->addEventListener("loginFacebook", [run = guarded([](LoginScene& s) {
                                                             s.loginFacebook();
                                                         })](const zirvo::WidgetEvent&) { run(); });
        loginConnect->addEventListener("loginGoogle", [run = guarded([](LoginScene& s) {
                                                           s.loginGoogle();
                                                       })](const zirvo::WidgetEvent&) { run(); });
        loginConnect->addEventListener("loginAnonymous",
                                       [run = guarded([](LoginScene& s) { s.loginAnonymous(); })](
                                           const zirvo::WidgetEvent&) { run(); });
    }
    // Opening it again while it is up would change nothing for the player, so the call ends here.
    // A showState that is not set counts as hidden.
    if (loginConnect->showState.value_or(false)) return;
    loginConnect->show();
}

void LoginScene::showLoginError(std::function<void()> retry) {
    // Not part of the view: a late success may take the player on under it,
    // and its retry then finds the scene gone.
    Dialog::show(
        errorTitle, errorMessage, {"OK"},
        [retry](const DialogEvent& e) {
            // Index 1 is the "OK" button. If the dialog goes away by other means, no retry is
            // made.
            if (e.index == 1 && retry) retry();
        },
        {}, true);
}

// Unlike the login popup, this one is built anew for each call, as it shows the given user. It
// goes up after its listeners are attached, and each of its two answers runs the caller's
// callback, if there is one.
void LoginScene::showPopupLoginFound(const BackendUser& user, std::function<void()> onLogin,
                                     std::function<void()> onCancel) {
    if (!view() || view()->isDestroyed()) return;
    auto popup = LoginFound::create(user);
    view()->insert(popup);
    popup->addEventListener("performLogin", [onLogin](const zirvo::WidgetEvent&) {
        if (onLogin) onLogin();
    });
    popup->addEventListener("performCancel", [onCancel](const zirvo::WidgetEvent&) {
        if (onCancel) onCancel();
    });
    popup->show();
}
