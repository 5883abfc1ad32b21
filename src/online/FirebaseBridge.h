#pragma once
// The game's one gateway to the cloud backend. It keeps the player's record on
// the device (`userData` of Application) and the backend's user record in
// step (gems, best scores, unlocked songs, name, friends' records), fetches
// the catalogue, categories, top hits, leaderboards and storage addresses
// with their saved fallbacks, and downloads song files, covers and pictures.
// The device copy is changed first, then the backend is told.
//
// The backend is chosen once, when the bridge is made: the platform's plug-in
// where the system has the cloud backend, else the development backend.
// Replies arrive on the loop; a development backend answers inside the call.
//
// Signing in (FirebaseBridgeSignIn.cpp). A player is signed out (no
// `firebaseId`), signing in (the wait indicator up, the pending callbacks
// set), or signed in (`firebaseId` and `idProvider` stored). A sign-in ends
//   - signed in: the record's fields written and saved, the refresh started
//     with the pending completion, then the success callback (finishSignIn);
//   - in the conflict popup or dialog (the profile belongs to another
//     account), or the e-mail dialog, whose answers end it in turn;
//   - back where it began: its dialog (if any) answered, then the failure
//     callback of loginGoogle / loginFacebook.
// A Google or social error leaves a stored player signed in as before (the
// refresh, then the success callback); with nobody stored it shows the query
// error and ends back where it began. Every ending takes the wait indicator
// down.
//
//   bridge.loginGoogle([] { enterTheSongBook(); },  // signed in
//                      [] { refreshTheScreen(); },  // the user record refreshed
//                      [] { offerTheConnectPopupAgain(); });  // it came to nothing
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/Application.h"
#include "online/CloudBackend.h"
#include "online/DownloadManager.h"

class DevBackend;

class FirebaseBridge {
  public:
    static constexpr const char* notEnoughZirvo = "Do not enough zirvo";
    static constexpr const char* queryError = "An error occurred while processing your request";
    static constexpr double songListInterval = 1800;  // seconds

    // The bridge of the run, made on first use with the development data, the
    // downloads and the social manager.
    static FirebaseBridge& get();
    static void reset();
    ~FirebaseBridge();

    CloudBackend& backend() { return *backend_; }
    // The development backend when it is the one in use, else null.
    DevBackend* devBackend() const { return dev_; }

    // The sign-in in progress: its success callback and the completion of the
    // refresh that follows it. A refresh that runs a completion clears both.
    std::function<void()> pendingSuccess, pendingDone;
    // Of a Google or social sign-in: runs once, when it ends back where it
    // began (after its dialog, if any).
    std::function<void()> pendingFailed;

    // ---- signing in
    using Callback = std::function<void()>;
    static constexpr const char* pleaseWait = "Please wait...";
    static constexpr const char* loadingText = "Loading...";
    static constexpr const char* guestName = "Guest";
    static constexpr std::int64_t startingZirvo = 100;
    static constexpr const char* googleConflictMessage =
        "Your Google profile already linked with this an account. Do you want to switch to this "
        "existed account? (Current account will be lost) ";
    static constexpr const char* facebookConflictMessage =
        "Your Facebook profile already linked with this an account. Do you want to switch to "
        "this existed account? (Current account will be lost)";
    static constexpr const char* emailLinkedTitle =
        "Your email already linked with a Google account";
    static constexpr const char* emailLinkedMessage = "Do you want to connect with this account?";

    // Signs the stored player in again by the stored provider ("Google",
    // "Facebook", anything else anonymously), with this success callback.
    void signIn(Callback success);
    // A new anonymous account; on an error nothing is called (the caller
    // keeps its own watchdog). The refresh completion stays as it was.
    void signInAnonymous(Callback success);
    // Google: an anonymous player's profile is linked to the account (or
    // meets the account that owns it); anybody else signs in with it. While a
    // social log-in waits for Google (waitForSignInGoogle) it is sent along
    // and cleared once this sign-in has succeeded. Without a platform backend
    // the development backend's test account answers (no chooser here).
    void loginGoogle(Callback success = {}, Callback done = {}, Callback failed = {});
    // The social network: the SDK's log-in, "me", then the backend (a link
    // for an anonymous player); the friends' records are fetched beside it.
    // An error is a conflict (or, for a player who is not anonymous, the
    // e-mail question) only when it names the account that owns the profile;
    // any other error is a failed log-in.
    void loginFacebook(Callback success = {}, Callback done = {}, Callback failed = {});
    // Hides the indicator and runs the pending success callback once.
    void finishSignIn();
    // The last account of this device; an error at once, without the
    // indicator, when the device has no id.
    void getLastUserForDevice(std::function<void(const BackendReply&)> callback);
    // Signed out at once: a fresh record (100 gems, nothing played), saved.
    void logoutFirebase();
    void logoutGoogle();
    void logoutFacebook();
    // Back to "LoginScene" (without an effect), or, when it is the scene
    // shown, its connect popup; `skipLoading` is set either way.
    void restartGame();

    // ---- the user record

    // Merges the backend's record into the device's: higher best scores win
    // on both sides, unlocked songs are the union, the name is the backend's
    // (not for an anonymous player), and the backend's balance is fetched
    // when the two differ. Without a signed-in player, without a user in the
    // reply, or when the player has changed before the reply came, nothing
    // follows and the completion is not called.
    void getAllUserInfo(std::function<void()> completion = {});
    // Changes the balance by a whole number (negative to spend). Signed in,
    // the callback gets true once the backend agreed (its balance replaces the
    // device's), false when it refused or failed; a refused or failed spend
    // gives the gems back unless an answer has set the balance since the call
    // was made. Signed out, the callback gets whether the change was
    // saved. An answer for a player who has left is dropped. A balance that
    // would go below 0 always shows "Do not enough zirvo"; with showErrors
    // the backend's refusal and errors show dialogs too.
    void updateZirvo(std::int64_t amount, std::function<void(bool)> callback = {},
                     bool showErrors = false);

    struct ScoreUpdate {
        std::string songId;
        int difficult = 1;  // 1 to 3
        std::int64_t score = 0;
        bool fromServer = false;
    };
    // Keeps the higher of the score and the stored best. A new best made on
    // the device is sent; a lower score from the backend makes the bridge send
    // the device's best.
    void updateScore(const ScoreUpdate& update);
    // Unlocks a song (its id cleaned) on the device, then tells the backend.
    void addSongToUser(const std::string& songId);
    void putDeviceId();
    bool isAnonymousUser() const;
    // Adds experience; not used by the game.
    void updateExp(std::int64_t amount, std::function<void()> completion = {});
    // Stores the backend's record of each social friend in `friendData`.
    void fetchFriendRecords();

    // ---- catalogue, categories, top hits, records, storage addresses

    // At most once every 1800 seconds, successful or not: queries the
    // catalogue (falling back to "Songs.data"), then rebuilds the song book's
    // lists. The callback gets true only when a fresh catalogue arrived.
    void getSongList(std::function<void(bool)> callback = {});
    // One query, stored and saved; no throttle and no rebuild.
    void querySongList(std::function<void(bool)> callback = {});
    // Refresh or fall back to the saved copy; the completion runs either way.
    void getCategoryList(std::function<void()> completion = {});
    void getTopHitSonglist(std::function<void()> completion = {});
    void getSongRecords(const std::string& songId, int level,
                        std::function<void()> completion = {});
    // The download address of a storage path, or nothing when the lookup
    // failed or gave none.
    void getFileURLByPath(const std::string& path,
                          std::function<void(std::optional<std::string>)> callback);
    void checkUpdate(std::function<void(const BackendReply&)> callback);
    void getLinkSoundFont(const nlohmann::json& argument);

    // ---- downloads

    // Into "songs/", named by the song id cleaned (removeInvalidSymbol) and
    // checked as a plain id; kept only when it is a whole song file within
    // the MIDI reader's size limit.
    void downloadSongByURL(const std::string& fileName, const std::string& url,
                           DownloadManager::Listener callback = {});
    // Resolves the storage path, then downloads into "cover/" (the song id in
    // the name cleaned as for the song file); kept only when it is a whole
    // picture. The completion runs when the download ends (not when the
    // address cannot be resolved).
    void downloadCover(const std::string& fileName, const std::string& storagePath,
                       std::function<void()> completion = {});
    // Into "avatars/", kept only when it is a whole picture; the completion
    // runs at once when the picture is there already, else when it arrived.
    void downloadAvatar(const std::string& fileName, const std::string& url,
                        std::function<void()> completion = {});

    // ---- messages
    // "An error occurred while processing your request"; `closed` runs once
    // the dialog has gone, whichever way.
    void showQueryError(std::function<void()> closed = {});
    void showDownloadError();
    void showToast(const std::string&) {}

  private:
    FirebaseBridge();
    enum class Provider { Google, Facebook };
    // Ends a sign-in signed in: the refresh with the pending completion, then
    // finishSignIn.
    void refreshAndFinish();
    // Ends a sign-in back where it began.
    void failSignIn();
    // A Google or social error: a stored player is refreshed and finished,
    // nobody stored sees the query error and then the failure callback.
    void failedProviderLogin();
    void processGoogleResult(const nlohmann::json& result, bool sentWaitingLogin);
    void onFacebookReply(const BackendReply& reply, const Application::WaitingSocialLogin& login);
    void resolveConflict(Provider provider, const std::optional<BackendUser>& linkedUser);
    void askToJoinGoogle(const Application::WaitingSocialLogin& login);
    void switchAccount(Provider provider);
    void keepAccount(Provider provider);
    // The fields every sign-in writes, then the save.
    void writeSignIn(const char* provider, std::optional<std::string> firebaseId,
                     std::optional<std::string> displayName, bool freshGems);
    void call(const char* operation, const nlohmann::json& argument,
              std::function<void(const BackendReply&)> handler = {});
    void giveBack(std::int64_t amount);
    // Whether the player signed in now is the one a request was made for.
    static bool isCurrentPlayer(const std::string& firebaseId);
    void sendExp(std::int64_t amount, bool retry, std::function<void()> completion);

    std::shared_ptr<CloudBackend> backend_;
    DevBackend* dev_ = nullptr;
    // Gem calls are numbered: the last number given, and the last number
    // given when an answer last set the balance.
    std::uint64_t zirvoCalls_ = 0, balanceSetAt_ = 0;
    // Replies that arrive after the bridge is gone find this expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
