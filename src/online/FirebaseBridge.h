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
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    void showQueryError();
    void showDownloadError();
    void showToast(const std::string&) {}

  private:
    FirebaseBridge();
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
