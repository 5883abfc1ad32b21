// The sign-in side of FirebaseBridge: anonymous, Google and social sign-in,
// linking, the conflicts with another account, the device's last account,
// the log-outs and the restart at the sign-in scene.
#include <utility>

#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "frame/Application.h"
#include "frame/Localizer.h"
#include "frame/Storyboard.h"
#include "online/FacebookV4Manager.h"
#include "online/FirebaseBridge.h"
#include "online/LoginScene.h"
#include "online/OnlineDialogs.h"

using nlohmann::json;
namespace op = backendop;

namespace {

void print(const std::string& line) {
    zirvo::print("FirebaseBridge: " + line);
}

// The token is a secret: it travels to the backend and nowhere else.
json tokenOf(const std::optional<std::string>& token) {
    // A missing token becomes JSON null, so the "token" key is still sent.
    return token ? json(*token) : json();
}

// The same object serves two requests: the argument of linkAnonymousWithFacebook and the
// "linkWithFacebook" part of a later Google sign-in. A key renamed here is renamed in both.
json waitingLoginJson(const Application::WaitingSocialLogin& w) {
    return {
        {"token", tokenOf(w.token)}, {"facebookId", w.facebookId}, {"displayName", w.displayName}};
}

}  // namespace

// ---- the sign-ins

void FirebaseBridge::signIn(Callback success) {
    // The provider on the stored record picks the path. An anonymous record and one without a
    // provider both end in the anonymous sign-in.
    const auto provider = Application::get().checkSignedInUser();
    if (provider == Application::googleProvider)
        loginGoogle(std::move(success));
    else if (provider == Application::facebookProvider)
        loginFacebook(std::move(success));
    else
        signInAnonymous(std::move(success));
}

// Ends a sign-in that worked. The slot is emptied before the callback runs, so a callback that
// starts another sign-in keeps the pendingSuccess it stores, and a second call finds nothing to
// run.
void FirebaseBridge::finishSignIn() {
    OnlineDialogs::hideIndicator();
    pendingFailed = nullptr;
    if (auto success = std::exchange(pendingSuccess, nullptr)) success();
}

void FirebaseBridge::refreshAndFinish() {
    // A refresh that completes inside the call clears the pending callbacks:
    // the success callback is kept aside so that it still runs.
    Callback success = std::exchange(pendingSuccess, nullptr);
    // pendingDone goes to the refresh, not to finishSignIn: the success callback runs as soon as
    // this call returns, whether or not the refresh has its answer.
    getAllUserInfo(pendingDone);
    pendingSuccess = std::move(success);
    finishSignIn();
}

// The counterpart of finishSignIn: success and done are dropped without running. The failure
// callback comes last, when the slots are clear, so it may start a new attempt itself.
void FirebaseBridge::failSignIn() {
    OnlineDialogs::hideIndicator();
    pendingSuccess = nullptr;
    pendingDone = nullptr;
    if (auto failed = std::exchange(pendingFailed, nullptr)) failed();
}

// Changes the record in memory only; the callers add what belongs to their provider, such as
// googleId or facebookId, and then save. With freshGems the count is replaced, not added to: a
// record holding 340 drops to startingZirvo.
void FirebaseBridge::writeSignIn(const char* provider, std::optional<std::string> firebaseId,
                                 std::optional<std::string> displayName, bool freshGems) {
    auto& u = Application::get().userData;
    u.firebaseId = std::move(firebaseId);
    u.idProvider = provider;
    u.displayName = std::move(displayName);
    if (freshGems) u.zirvo = startingZirvo;
    u.userLang = Localizer::getLanguage();
}

void FirebaseBridge::signInAnonymous(Callback success) {
    pendingSuccess = std::move(success);
    OnlineDialogs::showIndicator(pleaseWait);
    call(op::authFirebaseAnonymously, nullptr, [this](const BackendReply& r) {
        OnlineDialogs::hideIndicator();
        // An error leaves the record as it was and runs no callback. The sign-in scene finds out
        // through its own timer.
        if (r.isError) {
            print("the anonymous sign-in failed");
            return;
        }
        // The provider test below is an argument, so it is evaluated before writeSignIn sets
        // idProvider. A new record has no provider and gets the starting sum; a returning guest
        // already has one and keeps the count.
        auto& app = Application::get();
        // Gems start at 100 only on a record that names no provider yet.
        writeSignIn(Application::anonymousProvider, r.firebaseId, guestName,
                    !app.userData.idProvider);
        // Saved ahead of the refresh, so storing the account does not depend on what the refresh
        // brings.
        app.saveUserData();
        getAllUserInfo();
        finishSignIn();
    });
}

// One request, then three ways on: an error goes to failedProviderLogin, a player already stored
// as a Google one is only refreshed, and anybody else has the result examined by
// processGoogleResult.
void FirebaseBridge::loginGoogle(Callback success, Callback done, Callback failed) {
    pendingSuccess = std::move(success);
    pendingDone = std::move(done);
    pendingFailed = std::move(failed);
    OnlineDialogs::showIndicator(pleaseWait);
    auto& app = Application::get();
    // Noted when the request is built, because the waiting login can change before the reply. The
    // reply clears it only if it was sent; after an error it stays for the next attempt.
    const bool sendsWaiting = app.waitForSignInGoogle.has_value();
    // The request carries one key or the other. With a social login waiting it is
    // "linkWithFacebook" and its object; without one, a guest sends {"linkWithAnonymous": true}.
    const json argument =
        sendsWaiting ? json{{"linkWithFacebook", waitingLoginJson(*app.waitForSignInGoogle)}}
                     : json{{"linkWithAnonymous", isAnonymousUser()}};
    call(op::loginGoogle, argument, [this, sendsWaiting](const BackendReply& r) {
        if (dev_) print("the development backend's test account answered the Google sign-in");
        if (r.isError) {
            failedProviderLogin();
            return;
        }
        auto& app = Application::get();
        // This test has to come before the result is processed: processGoogleResult writes the
        // record with fresh gems, which would put a returning player's count back to the starting
        // sum.
        if (app.checkSignedInUser() == Application::googleProvider) {
            // A stored Google player again: only the refresh changes the record.
            if (sendsWaiting) app.waitForSignInGoogle.reset();
            refreshAndFinish();
            return;
        }
        processGoogleResult(r.result, sendsWaiting);
    });
}

void FirebaseBridge::processGoogleResult(const json& result, bool sentWaitingLogin) {
    OnlineDialogs::hideIndicator();
    if (!result.is_object()) {
        print("the Google sign-in gave no result");
        failSignIn();
        return;
    }
    // Only a "successAuthFirebase" that is present and exactly false is a refusal. A missing key
    // or a value that is not a boolean lets the sign-in go on.
    auto ok = result.find("successAuthFirebase");
    const bool refused = ok != result.end() && ok->is_boolean() && !ok->get<bool>();
    if (refused && isAnonymousUser()) {
        std::optional<BackendUser> owner;
        // Without a "linkedUser" object the owner stays empty, and resolveConflict asks with a
        // plain dialog instead of the popup that shows the account.
        if (auto linked = result.find("linkedUser"); linked != result.end() && linked->is_object())
            owner = linked->get<BackendUser>();
        resolveConflict(Provider::Google, owner);
        return;
    }
    // Anybody but an anonymous player takes the account the backend gave.
    const BackendUser user = result.get<BackendUser>();
    auto& app = Application::get();
    writeSignIn(Application::googleProvider, user.firebaseId, user.displayName, true);
    app.userData.googleId = user.googleId;
    app.userData.email = user.email;
    // A result without a photo leaves the stored photoURL alone, unlike email and googleId, which
    // are overwritten either way.
    if (user.photoURL) app.userData.photoURL = Application::replacePhotoURL(*user.photoURL);
    app.saveUserData();
    // Joined now: a later Google sign-in of another account is not linked to
    // that social profile.
    if (sentWaitingLogin) app.waitForSignInGoogle.reset();
    refreshAndFinish();
}

// What a failed provider login means depends on the record. With a firebaseId, a guest's included,
// it ends as a success: the success callback runs and the player goes on with the old account.
// Without one there is no account to go on with, so the error is shown and the failure callback
// follows.
void FirebaseBridge::failedProviderLogin() {
    auto& app = Application::get();
    if (app.userData.firebaseId) {
        // A stored player goes on signed in with the account kept.
        refreshAndFinish();
        return;
    }
    OnlineDialogs::hideIndicator();
    // The dialog can outlive the bridge, so the callback holds a weak reference to alive_ and
    // calls get() only while that is still valid.
    showQueryError([alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) get().failSignIn();
    });
}

// Runs in up to three steps: the social log-in, the profile request for the id and name, then the
// backend call whose reply goes to onFacebookReply. A failure in either of the first two goes to
// failedProviderLogin.
void FirebaseBridge::loginFacebook(Callback success, Callback done, Callback failed) {
    pendingSuccess = std::move(success);
    pendingDone = std::move(done);
    pendingFailed = std::move(failed);
    OnlineDialogs::showIndicator(pleaseWait);
    // The social layer may answer after the bridge is gone. Each of its callbacks tests this
    // reference before touching any member.
    std::weak_ptr<int> alive = alive_;
    auto& social = FacebookV4Manager::get();
    social.login(
        {.success =
             [this, alive](const FacebookV4Manager::LoginResult& login) {
                 if (alive.expired()) return;
                 auto& app = Application::get();
                 if (app.checkSignedInUser() == Application::facebookProvider) {
                     // A stored social player again: the backend hears of the
                     // log-in, only the refresh changes the record.
                     call(op::authFirebaseWithFacebook,
                          {{"token", tokenOf(login.token)},
                           {"id",
                            app.userData.facebookId ? json(*app.userData.facebookId) : json()}});
                     fetchFriendRecords();
                     refreshAndFinish();
                     return;
                 }
                 // The token is copied into the capture because the login result is only a
                 // reference and may be gone when the profile arrives.
                 FacebookV4Manager::get().getMyInfo([this, alive, token = login.token](
                                                        const FacebookV4Manager::GraphReply& me) {
                     if (alive.expired()) return;
                     auto id = me.result.is_object() ? me.result.find("id") : me.result.end();
                     // The order of these tests matters: the iterator is dereferenced last, once
                     // the result is known to be an object that has an "id".
                     if (!me.success || !me.result.is_object() || id == me.result.end() ||
                         !id->is_string()) {
                         print("the social network's \"me\" failed");
                         failedProviderLogin();
                         return;
                     }
                     Application::WaitingSocialLogin login{token, id->get<std::string>(), ""};
                     // The name is optional. Without it displayName stays "" and the sign-in
                     // continues; only a missing id stops it.
                     if (auto name = me.result.find("name");
                         name != me.result.end() && name->is_string())
                         login.displayName = name->get<std::string>();
                     auto reply = [this, login](const BackendReply& r) {
                         onFacebookReply(r, login);
                     };
                     // A guest's account is linked to the profile, so the whole login is sent,
                     // name included. Anybody else signs in with token and id alone. Both replies
                     // take the same handler, which holds its own copy of the login.
                     if (isAnonymousUser())
                         call(op::linkAnonymousWithFacebook, waitingLoginJson(login), reply);
                     else
                         call(op::authFirebaseWithFacebook,
                              {{"token", tokenOf(login.token)}, {"id", login.facebookId}}, reply);
                 });
                 // Goes out without waiting for the profile request above, and its outcome does
                 // not affect the sign-in.
                 fetchFriendRecords();
             },
         .fail =
             [this, alive] {
                 if (alive.expired()) return;
                 print("the social log-in failed");
                 failedProviderLogin();
             }});
}

void FirebaseBridge::onFacebookReply(const BackendReply& r,
                                     const Application::WaitingSocialLogin& login) {
    // The indicator goes first because several of the branches below open a dialog.
    OnlineDialogs::hideIndicator();
    if (!r.isError) {
        auto& app = Application::get();
        // The id comes from the backend's reply, but the name and facebookId come from the login
        // made on the device.
        writeSignIn(Application::facebookProvider, r.firebaseId, login.displayName, true);
        app.userData.facebookId = login.facebookId;
        app.saveUserData();
        refreshAndFinish();
        return;
    }
    // Only an error that names the account owning the profile is a conflict;
    // any other (the network, the backend) is a failed log-in.
    if (!r.linkedUser) {
        print("the social sign-in failed");
        failedProviderLogin();
        return;
    }
    if (isAnonymousUser())
        resolveConflict(Provider::Facebook, r.linkedUser);
    else
        askToJoinGoogle(login);
}

// ---- another account owns the profile

void FirebaseBridge::resolveConflict(Provider provider,
                                     const std::optional<BackendUser>& linkedUser) {
    // Both dialogs report the same numbers: 1 is "NO" and keeps the present account, 2 is "YES"
    // and switches, and anything else means closed without a choice. A change in the button order
    // must be matched here.
    auto answer = [alive = std::weak_ptr<int>(alive_), provider](int choice) {
        if (alive.expired()) return;
        auto& bridge = get();
        if (choice == 2)
            bridge.switchAccount(provider);
        else if (choice == 1)
            bridge.keepAccount(provider);
        else
            bridge.failSignIn();  // closed: nothing changes
    };
    if (linkedUser) {
        OnlineDialogs::showLinkedUserPopup(*linkedUser, answer);
        return;
    }
    const bool google = provider == Provider::Google;
    OnlineDialogs::showDialog(google ? "Error" : "Warning",
                              google ? googleConflictMessage : facebookConflictMessage,
                              {"NO", "YES"}, answer);
}

void FirebaseBridge::switchAccount(Provider provider) {
    // With the record fresh the player is no longer anonymous and signs in
    // with the account that owns the profile.
    Callback success = pendingSuccess, done = pendingDone, failed = pendingFailed;
    // The log-out has to come before the new login. With the guest's record still in place the
    // login would ask for linking again and could meet the same conflict. The callbacks copied
    // above are passed on, so the second attempt reports to whoever started the first.
    logoutFirebase();
    if (provider == Provider::Google)
        loginGoogle(std::move(success), std::move(done), std::move(failed));
    else
        loginFacebook(std::move(success), std::move(done), std::move(failed));
}

// Logs out of the provider only; userData is not touched, so the guest keeps the account and its
// progress. For the caller the sign-in has failed.
void FirebaseBridge::keepAccount(Provider provider) {
    if (provider == Provider::Google)
        logoutGoogle();
    else
        logoutFacebook();
    failSignIn();
}

// Asks a player who is not a guest what to do when the profile belongs to another account. Closing
// the dialog fails the sign-in, "NO" drops the social log-in, and "YES" parks the login for the
// next Google sign-in to send along; the last two restart at the sign-in scene.
void FirebaseBridge::askToJoinGoogle(const Application::WaitingSocialLogin& login) {
    OnlineDialogs::showDialog(emailLinkedTitle, emailLinkedMessage, {"NO", "YES"},
                              [alive = std::weak_ptr<int>(alive_), login](int choice) {
                                  if (alive.expired()) return;
                                  auto& bridge = get();
                                  if (choice == 0) {
                                      bridge.failSignIn();
                                      return;
                                  }
                                  // Either way the sign-in scene takes over.
                                  bridge.pendingSuccess = bridge.pendingDone =
                                      bridge.pendingFailed = nullptr;
                                  if (choice == 2) {
                                      // Kept on the Application and not in userData, which
                                      // logoutFirebase replaces with an empty record. The next
                                      // loginGoogle finds it here.
                                      Application::get().waitForSignInGoogle = login;
                                      bridge.logoutFirebase();
                                  } else {
                                      bridge.logoutFacebook();
                                  }
                                  bridge.restartGame();
                              });
}

// ---- the device, the log-outs, the restart

void FirebaseBridge::getLastUserForDevice(std::function<void(const BackendReply&)> callback) {
    // Without a device id the callback runs inside this call, with an error reply and no
    // indicator, so a caller must be ready for an answer before the call returns.
    const auto id = zirvo::device().getDeviceId();
    if (!id) {
        BackendReply none;
        none.isError = true;
        if (callback) callback(none);
        return;
    }
    OnlineDialogs::showIndicator(loadingText);
    call(op::getLastUserForDevice, *id, [callback](const BackendReply& r) {
        OnlineDialogs::hideIndicator();
        if (callback) callback(r);
    });
}

// Does not wait for the backend: the local record is emptied at once. Saving the empty record is
// what keeps the old account from being loaded again at the next start. The social log-in is left
// as it is.
void FirebaseBridge::logoutFirebase() {
    call(op::logoutFirebase, nullptr);
    auto& app = Application::get();
    app.userData = UserData{};
    app.init();
    app.saveUserData();
}

void FirebaseBridge::logoutGoogle() {
    call(op::logoutGoogle, nullptr);
}

void FirebaseBridge::logoutFacebook() {
    FacebookV4Manager::get().logout();
}

void FirebaseBridge::restartGame() {
    // Lets LoadingScene pass over the sound start if the engine is still running.
    Application::get().skipLoading = true;
    auto& board = Storyboard::get();
    // When the sign-in scene is already showing there is no scene change to make, so its popup is
    // opened directly.
    if (board.getCurrentSceneName() != LoginScene::kName) {
        board.gotoScene(LoginScene::kName);
        return;
    }
    if (auto scene = std::dynamic_pointer_cast<LoginScene>(board.getScene(LoginScene::kName)))
        scene->showPopupLogin();
}
