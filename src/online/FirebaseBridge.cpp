/*
 * Keeps the player's stored record and the cached lists of Application in step with the cloud
 * backend, and starts the file downloads. Requests go through call(), and reply handlers check the
 * shape of an answer before they store it. Changes to the player's record are made and saved on
 * the device first, then sent, and the answer may later correct or undo them. Balance, score and
 * refresh requests remember the player they were made for, and their answers are dropped once
 * somebody else is signed in. List queries replace the stored list on success and load the saved
 * copy on failure. Downloads settle the file name first, then call init for the folder and
 * address, then downloadFile.
 */
#include "online/FirebaseBridge.h"

#include <algorithm>
#include <limits>

#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/midi/MidiReader.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"
#include "frame/Application.h"
#include "online/DebugData.h"
#include "online/DevBackend.h"
#include "online/FacebookV4Manager.h"
#include "online/OnlineDialogs.h"
#include "screens/SongData.h"

using nlohmann::json;
namespace op = backendop;

namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised. It holds null before the first get() and again after reset().
std::unique_ptr<FirebaseBridge>& slot() {
    static std::unique_ptr<FirebaseBridge> b;
    return b;
}

void print(const std::string& line) {
    zirvo::print("FirebaseBridge: " + line);
}

// Converted to seconds so that it can be compared with songListInterval.
double nowSeconds() {
    return engine::Runtime::get().now() / 1000.0;
}

// A signed-out player gives a JSON null, so a request built with it still carries the "uid" key.
json uidOf(const UserData& u) {
    return u.firebaseId ? json(*u.firebaseId) : json();
}

// A reply is only logged.
std::function<void(const BackendReply&)> logReply(std::string what) {
    return [what = std::move(what)](const BackendReply& r) {
        print(what + (r.isError ? ": error" : ": done"));
    };
}

// Balances and experience come from the backend and from saves, anywhere in
// the 64-bit range: sums stop at its ends rather than overflow.
std::int64_t clampedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // The builtin returns true on overflow, and only a false return means that sum holds the exact
    // result.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // An addition overflows only when both operands have the same sign, so the sign of b tells
    // which end was passed: the maximum plus 1 stays at the maximum, the minimum plus -1 at the
    // minimum.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

std::int64_t clampedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Here the test is the other way round, because taking away a negative number moves upwards: 0
    // minus the minimum would be one more than the maximum, so the maximum is returned.
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// Gives a refusal the form of a failed "ended" event, so a listener handles it like a download
// that was tried and failed.
DownloadManager::Event refusedDownload(const std::string& url) {
    DownloadManager::Event e;
    e.phase = "ended";
    e.url = url;
    e.isError = true;
    e.message = OnlineDialogs::text("MESSAGE_DOWNLOAD_ERROR");
    return e;
}

}  // namespace

FirebaseBridge& FirebaseBridge::get() {
    // The slot is filled only after the constructor has returned. Nothing the constructor runs may
    // call get(), which would find the slot still empty and build a second bridge.
    if (!slot()) slot().reset(new FirebaseBridge());
    return *slot();
}

void FirebaseBridge::reset() {
    // Destroying the bridge releases alive_, so answers still on their way are ignored. References
    // obtained from get() are invalid from here on.
    slot().reset();
}

FirebaseBridge::FirebaseBridge() {
    backend_ = platformCloudBackend();
    if (!backend_) {
        auto dev = std::make_shared<DevBackend>();
        // The plain pointer is taken before the shared one is moved away. It owns nothing and
        // stays valid because backend_ holds the object for the life of the bridge.
        dev_ = dev.get();
        backend_ = std::move(dev);
        print("the development backend answers");
    }
    DebugData::get();
    DownloadManager::get();
    FacebookV4Manager::get();
}

FirebaseBridge::~FirebaseBridge() = default;

// The handler is wrapped so that it runs only while the bridge exists, which is what lets handlers
// capture `this`. A request without a handler passes an empty callback, and its answer goes
// unnoticed.
void FirebaseBridge::call(const char* operation, const json& argument,
                          std::function<void(const BackendReply&)> handler) {
    BackendCallback callback;
    if (handler)
        callback = [alive = std::weak_ptr<int>(alive_),
                    handler = std::move(handler)](const BackendReply& reply) {
            if (!alive.expired()) handler(reply);
        };
    // The backend may answer inside the call and the handler may call again.
    auto backend = backend_;
    // The local shared pointer keeps the backend alive until this call returns, even if a handler
    // that runs inside it resets the bridge.
    backend->call(operation, argument, std::move(callback));
}

// ---- the user record

void FirebaseBridge::getAllUserInfo(std::function<void()> completion) {
    auto& app = Application::get();
    if (!app.userData.firebaseId) return;
    // Copied, because userData may hold another player's id by the time the answer comes.
    const std::string asked = *app.userData.firebaseId;
    call(op::getUserInfoById, asked, [this, asked, completion](const BackendReply& r) {
        // Done before any check, so that a dropped or malformed answer does not leave the
        // indicator up.
        OnlineDialogs::hideIndicator();
        // A refresh that comes back after a log-out or another sign-in belongs
        // to a player who is no longer here.
        if (!isCurrentPlayer(asked)) {
            print("getUserInfoById answered for a player who left; dropped");
            return;
        }
        auto user = r.result.is_object() ? r.result.find("user") : r.result.end();
        if (!r.result.is_object() || user == r.result.end() || !user->is_object()) {
            print("getUserInfoById gave no user");
            return;
        }
        auto& app = Application::get();
        app.lastUpdateUser = nowSeconds();
        const BackendUser remote = user->get<BackendUser>();
        const std::optional<std::int64_t> remoteZirvo = remote.zirvo;
        // Read before updateZirvo can change it, for the comparison at the end of the merge.
        const std::int64_t localZirvo = app.getUserZirvo();

        if (auto records = r.result.find("records");
            records != r.result.end() && records->is_array()) {
            for (const json& rec : *records) {
                if (!rec.is_object()) continue;
                auto songId = rec.find("songId");
                if (songId == rec.end() || !songId->is_string()) continue;
                for (int level = 1; level <= 3; ++level) {
                    auto key = rec.find(*Application::getScoreKeyname(level));
                    if (key == rec.end()) continue;
                    // With fromServer set, a higher score is stored without being sent back, and a
                    // lower one is answered with the device's best. With 700 stored, 900 from the
                    // backend is kept, while 500 makes updateScore send 700. Values that
                    // wholeNumber does not accept are skipped.
                    if (auto score = wholeNumber(*key))
                        updateScore({songId->get<std::string>(), level, *score, true});
                }
            }
        }
        if (app.userData.idProvider != Application::anonymousProvider)
            app.userData.displayName = remote.displayName;
        if (remote.purchasedSongs) {
            auto& mine = app.userData.purchasedSongs;
            // The list may be absent, so it is created before ids are added. Ids already present
            // are not added twice, and ids that only the device knows stay.
            if (!mine) mine.emplace();
            for (const auto& id : *remote.purchasedSongs)
                if (std::find(mine->begin(), mine->end(), id) == mine->end()) mine->push_back(id);
        }
        app.saveUserData();

        // Without a completion the pending callbacks are left alone, so a plain refresh does not
        // clear a sign-in in progress. With one, both are cleared after it has run.
        auto finish = [this, completion] {
            if (!completion) return;
            completion();
            pendingSuccess = nullptr;
            pendingDone = nullptr;
        };
        // An absent remote balance differs from every number, so it leads to the query as well. An
        // amount of 0 spends nothing and lets the backend's answer replace the device's balance.
        // The refresh finishes whether that query succeeds or fails.
        if (remoteZirvo != localZirvo)
            updateZirvo(0, [finish](bool) { finish(); });
        else
            finish();
    });
}

bool FirebaseBridge::isCurrentPlayer(const std::string& firebaseId) {
    // With nobody signed in the stored id is empty and equals no string, so an answer that arrives
    // after a log-out is dropped too.
    return Application::get().userData.firebaseId == firebaseId;
}

// Takes the amount as it was passed to updateZirvo, negative for a spend, so subtracting returns
// the gems: 70 minus -30 is 100. It works on the present balance rather than restoring an old one,
// which keeps other changes made in the meantime.
void FirebaseBridge::giveBack(std::int64_t amount) {
    auto& app = Application::get();
    app.userData.zirvo = clampedDifference(app.getUserZirvo(), amount);
    app.saveUserData();
}

// The device's balance changes at once and the answer settles it. With 100 gems and an amount of
// -30 the device shows 70; an answer of 65 makes it 65, while an error with no other answer in
// between brings it back to 100.
void FirebaseBridge::updateZirvo(std::int64_t amount, std::function<void(bool)> callback,
                                 bool showErrors) {
    auto done = [callback](bool ok) {
        if (callback) callback(ok);
    };
    auto& app = Application::get();
    const std::int64_t total = clampedSum(app.getUserZirvo(), amount);
    // Checked before anything is written, so a spend that is too large leaves the record as it was
    // and sends no request.
    if (total < 0) {
        OnlineDialogs::showDialog("Error", notEnoughZirvo, {"OK"});
        done(false);
        return;
    }
    app.userData.zirvo = total;

    if (!app.checkSignedInUser()) {
        // Nobody to tell: the change is the device's alone, and it stands
        // once it is saved.
        app.saveUserData([done](bool saved) { done(saved); });
        return;
    }
    app.saveUserData();
    // Answers may come in any order: each call has its number, so that a
    // refusal knows whether an answer has set the balance since it was made.
    const std::uint64_t number = ++zirvoCalls_;
    // The id and the call's number are captured by value, because both the player and zirvoCalls_
    // can change before the answer comes.
    const std::string asked = *app.userData.firebaseId;
    call(op::updateZirvo, {{"uid", asked}, {"amount", amount}},
         [this, amount, done, showErrors, number, asked](const BackendReply& r) {
             // The callback is not run either, since the record now belongs to somebody else.
             if (!isCurrentPlayer(asked)) {
                 print("updateZirvo answered for a player who left; dropped");
                 return;
             }
             auto& app = Application::get();
             if (!r.isError) {
                 auto balance = r.zirvoNumber();
                 // There are three outcomes without an error: a balance of 0 or more is accepted,
                 // a negative one counts as a refusal, and a missing one is only logged. The last
                 // two go on to the give-back below.
                 if (balance && *balance >= 0) {
                     app.userData.zirvo = *balance;
                     app.saveUserData();
                     // Stores the last number given, not this call's own. If calls 1 and 2 are out
                     // and 1 is answered, this becomes 2; should 2 then fail, 2 is not below 2 and
                     // nothing is given back, because the balance just stored never had that spend
                     // taken off. A later call 3 that fails is still given back.
                     balanceSetAt_ = zirvoCalls_;
                     done(true);
                     return;
                 }
                 if (balance) {
                     if (showErrors) OnlineDialogs::showDialog("Error", notEnoughZirvo, {"OK"});
                 } else {
                     print("updateZirvo gave no balance");
                 }
             } else if (showErrors) {
                 showQueryError();
             }
             // A balance the backend gave since this call was made already
             // leaves this spend out.
             if (amount < 0 && balanceSetAt_ < number) giveBack(amount);
             done(false);
         });
}

void FirebaseBridge::updateScore(const ScoreUpdate& u) {
    auto key = Application::getScoreKeyname(u.difficult);
    // A level without a score key or an empty song id changes nothing. It has to come before the
    // lookup below, which creates an entry for a song not yet known.
    if (!key || u.songId.empty()) return;
    auto& app = Application::get();
    PlayedSong& entry = app.userData.playedSongs[u.songId];
    // A missing score counts as 0, so a first score of 0 is neither stored nor sent.
    const std::int64_t best = entry.score(u.difficult).value_or(0);
    // Capturing by reference works because send runs before this method returns. The reply handler
    // inside it can outlive the method, so it takes its own copy of the id.
    auto send = [&](std::int64_t score) {
        if (!app.userData.firebaseId) return;
        const std::string asked = *app.userData.firebaseId;
        call(op::updateScore,
             {{"score", score}, {"uid", asked}, {"songId", u.songId}, {"difficult", u.difficult}},
             [asked](const BackendReply& r) {
                 if (!isCurrentPlayer(asked)) {
                     print("updateScore answered for a player who left; dropped");
                     return;
                 }
                 print(std::string("updateScore") + (r.isError ? ": error" : ": done"));
             });
    };
    // An equal score falls through both branches: nothing is saved and nothing is sent.
    if (u.score > best) {
        entry.setScore(u.difficult, u.score);
        app.saveUserData();
        if (!u.fromServer) send(u.score);
    } else if (u.fromServer && u.score < best) {
        send(best);
    }
}

void FirebaseBridge::addSongToUser(const std::string& songId) {
    auto& app = Application::get();
    auto& owned = app.userData.purchasedSongs;
    if (!owned) owned.emplace();
    // The cleaned id is the one compared, stored and sent, so the device and the backend know the
    // song by the same name.
    const std::string id = Application::removeInvalidSymbol(songId);
    if (std::find(owned->begin(), owned->end(), id) == owned->end()) owned->push_back(id);
    app.saveUserData();
    // Sent even when the song was already in the list, so unlocking it again tells the backend
    // again.
    call(op::addSongToUser, {{"uid", uidOf(app.userData)}, {"songId", id}},
         logReply("addSongToUser"));
}

void FirebaseBridge::putDeviceId() {
    auto& app = Application::get();
    auto id = zirvo::device().getDeviceId();
    // Needs both a device id and a signed-in player; otherwise nothing is sent.
    if (!id || !app.checkSignedInUser()) return;
    call(op::putDeviceId, {{"deviceId", *id}, {"uid", uidOf(app.userData)}});
}

bool FirebaseBridge::isAnonymousUser() const {
    return Application::get().checkSignedInUser() == Application::anonymousProvider;
}

void FirebaseBridge::updateExp(std::int64_t amount, std::function<void()> completion) {
    auto& app = Application::get();
    app.userData.exp = clampedSum(app.getUserExp(), amount);
    app.saveUserData();
    if (app.checkSignedInUser()) sendExp(amount, true, std::move(completion));
}

// A backend that stays behind is sent the difference once more, not for ever.
void FirebaseBridge::sendExp(std::int64_t amount, bool retry, std::function<void()> completion) {
    auto& app = Application::get();
    call(op::updateExp, {{"uid", uidOf(app.userData)}, {"amount", amount}},
         [this, retry, completion](const BackendReply& r) {
             auto& app = Application::get();
             const std::int64_t local = app.getUserExp();
             // The backend's total is taken only when it is at least the device's, so an answer
             // never lowers the experience shown here.
             if (r.exp && *r.exp >= local) {
                 app.userData.exp = *r.exp;
                 app.saveUserData();
             } else if (retry && local > 0) {
                 // With 120 on the device and 90 in the answer, the missing 30 is sent. Passing
                 // false for retry makes this the last attempt, even if the next answer is still
                 // behind.
                 sendExp(r.exp ? clampedDifference(local, *r.exp) : local, false, completion);
             }
             if (completion) completion();
         });
}

void FirebaseBridge::fetchFriendRecords() {
    FacebookV4Manager::get().getFriendList(
        [this, alive = std::weak_ptr<int>(alive_)](const FacebookV4Manager::GraphReply& list) {
            // This callback is handed to the social manager and does not pass through call(), so
            // it needs its own check before it uses `this`.
            if (alive.expired()) return;
            auto data = list.result.is_object() ? list.result.find("data") : list.result.end();
            // The end test comes before data is dereferenced, so the order of these conditions
            // matters.
            if (!list.success || !list.result.is_object() || data == list.result.end() ||
                !data->is_array()) {
                print("the friend list failed");
                return;
            }
            for (const json& f : *data) {
                auto id = f.is_object() ? f.find("id") : f.end();
                if (!f.is_object() || id == f.end() || !id->is_string()) continue;
                const std::string friendId = id->get<std::string>();
                // One request for each friend. The id is captured by value because the loop has
                // moved on by the time an answer comes.
                call(op::getFriendInfo, {{"id", friendId}}, [friendId](const BackendReply& r) {
                    // An answer without "records" leaves the friend's stored entry as it is.
                    if (!r.result.is_object() || !r.result.contains("records")) return;
                    auto& app = Application::get();
                    // friendData is dereferenced on the next line, so the load has to come first.
                    app.loadFriendData();
                    (*app.friendData)[friendId] = r.result.get<FriendEntry>();
                    app.saveFriendData();
                });
            }
        });
}

// ---- catalogue

void FirebaseBridge::getSongList(std::function<void(bool)> callback) {
    auto& app = Application::get();
    // No earlier stamp means the query always goes out. With a stamp of 5000 a call at 6000 is
    // turned away, since 1000 is below 1800, while a call at 6800 goes through.
    if (app.lastUpdateSongs && nowSeconds() - *app.lastUpdateSongs < songListInterval) {
        if (callback) callback(false);
        return;
    }
    querySongList([callback](bool fresh) {
        auto& app = Application::get();
        if (!fresh) app.loadSongData();
        // Stamped when the answer comes, not when the query is sent, so calls made while one is
        // still waiting are not held back by it.
        app.lastUpdateSongs = nowSeconds();
        // Must follow both the fresh list and the fallback load, so that the song book is built
        // from the catalogue now in place.
        SongData::buildSongData();
        if (callback) callback(fresh);
    });
}

void FirebaseBridge::querySongList(std::function<void(bool)> callback) {
    call(op::getSongList, nullptr, [callback](const BackendReply& r) {
        if (r.isError || !r.result.is_array()) {
            print("getSongList failed");
            if (callback) callback(false);
            return;
        }
        SongList songs = songList(r.result);
        // The levels are worked out before the list is stored and saved, so the saved copy has
        // them too. Songs without difficults are left as they came.
        for (auto& song : songs)
            if (song->difficults)
                song->availableLevels = Application::getAvailableLevel(*song->difficults);
        auto& app = Application::get();
        app.songData = std::move(songs);
        app.saveSongData();
        if (callback) callback(true);
    });
}

void FirebaseBridge::getCategoryList(std::function<void()> completion) {
    call(op::getCategoryList, nullptr, [completion](const BackendReply& r) {
        auto& app = Application::get();
        // An empty array is a success as well: it replaces the stored categories and does not
        // bring back the saved ones.
        if (!r.isError && r.result.is_array()) {
            app.catList = recordList<CategoryEntry>(r.result);
            app.saveCategoryList();
        } else {
            print("getCategoryList failed");
            app.loadCategoryList();
        }
        if (completion) completion();
    });
}

void FirebaseBridge::getTopHitSonglist(std::function<void()> completion) {
    call(op::getTopHitSonglist, nullptr, [completion](const BackendReply& r) {
        auto& app = Application::get();
        if (!r.isError && r.result.is_array()) {
            std::vector<std::pair<double, std::string>> hits;
            for (const json& e : r.result) {
                auto id = e.is_object() ? e.find("songId") : e.end();
                if (!e.is_object() || id == e.end() || !id->is_string()) continue;
                auto count = e.find("playCount");
                // A missing count, or one that is not a number, becomes 0, so the song is kept and
                // sorts after those with plays.
                double n = count == e.end() ? 0 : anyNumber(*count).value_or(0);
                hits.emplace_back(n, id->get<std::string>());
            }
            // Most played first. The stable sort keeps the backend's order among equals: a with 5,
            // b with 9 and c with 5 become b, a, c.
            std::stable_sort(hits.begin(), hits.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<std::string> ids;
            for (auto& h : hits)
                ids.push_back(std::move(h.second));
            app.topHitList = std::move(ids);
            app.saveTopHitList();
        } else {
            print("getTopHitSonglist failed");
            app.loadTopHitList();
        }
        if (completion) completion();
    });
}

void FirebaseBridge::getSongRecords(const std::string& songId, int level,
                                    std::function<void()> completion) {
    call(op::getSongRecords, {{"songId", songId}, {"difficult", level}},
         [songId, completion](const BackendReply& r) {
             auto& app = Application::get();
             if (!r.isError && r.result.is_array()) {
                 auto records = recordList<LeaderboardRecord>(r.result);
                 // Rewritten before the board is stored, so the saved copy holds the replaced
                 // addresses.
                 for (auto& rec : records)
                     if (rec.photoURL) rec.photoURL = Application::replacePhotoURL(*rec.photoURL);
                 if (!app.tempRecords) app.tempRecords.emplace();
                 // One board per song: a fetch for another level replaces it.
                 (*app.tempRecords)[songId] = std::move(records);
                 app.saveTempRecords();
             } else {
                 print("getSongRecords failed");
                 app.loadTempRecords();
             }
             if (completion) completion();
         });
}

void FirebaseBridge::getFileURLByPath(const std::string& path,
                                      std::function<void(std::optional<std::string>)> callback) {
    call(op::getFileURLByPath, path, [path, callback](const BackendReply& r) {
        if (r.isError) print("getFileURLByPath failed for " + path);
        // An error takes precedence over any address in the reply. The callback runs in both
        // cases, so a caller can always tell that the lookup is over.
        if (callback) callback(r.isError ? std::nullopt : r.url);
    });
}

void FirebaseBridge::checkUpdate(std::function<void(const BackendReply&)> callback) {
    // A platform that gives no version code is reported as version 1.
    const auto version = engine::System::get().info().appVersionCode.value_or(1);
    call(op::checkUpdate, {{"currentVersion", version}}, [callback](const BackendReply& r) {
        if (callback) callback(r);
    });
}

void FirebaseBridge::getLinkSoundFont(const json& argument) {
    call(op::getLinkSoundFont, argument);
}

// ---- downloads

void FirebaseBridge::downloadSongByURL(const std::string& fileName, const std::string& url,
                                       DownloadManager::Listener callback) {
    // Named by the cleaned song id, as the play screen reads it.
    const auto name = Application::songFileName(fileName);
    // The listener hears of a refused name at once, inside this call, and no download is started.
    if (!name) {
        print("refusing the song file name '" + fileName + "'");
        if (callback) callback(refusedDownload(url));
        return;
    }
    auto& downloads = DownloadManager::get();
    // The folder and the address go in through init, while downloadFile is given only the name, so
    // the two calls belong together in this order.
    downloads.init("songs", url);
    // A song larger than the reader takes could never be played.
    downloads.downloadFile(*name, std::move(callback), isWholeSong,
                           static_cast<std::int64_t>(engine::kMaxMidiFileBytes));
}

void FirebaseBridge::downloadCover(const std::string& fileName, const std::string& storagePath,
                                   std::function<void()> completion) {
    // "<song id>_cover.jpg": the id is cleaned as for the song's own file.
    const auto dot = fileName.rfind('.');
    // Only the part before the last dot is cleaned and the extension is put back untouched, so
    // "abc_cover.jpg" is split into "abc_cover" and ".jpg". A name without a dot is cleaned whole.
    const std::string name =
        dot == std::string::npos
            ? Application::removeInvalidSymbol(fileName)
            : Application::removeInvalidSymbol(fileName.substr(0, dot)) + fileName.substr(dot);
    getFileURLByPath(storagePath, [name, completion](std::optional<std::string> url) {
        if (!url) return;
        auto& downloads = DownloadManager::get();
        downloads.init("cover", *url);
        downloads.downloadFile(
            name,
            [completion](const DownloadManager::Event& e) {
                // A failed download ends in this phase too, so the completion does not prove that
                // the cover has arrived.
                if (e.phase == "ended" && completion) completion();
            },
            isWholePicture);
    });
}

void FirebaseBridge::downloadAvatar(const std::string& fileName, const std::string& url,
                                    std::function<void()> completion) {
    // The name is used as given rather than cleaned, so it has to pass this check before it
    // becomes part of a path, both in the lookup below and in the download.
    if (!DownloadManager::isSafeFileName(fileName)) {
        print("refusing the picture file name '" + fileName + "'");
        return;
    }
    // Only the name is compared: a picture already stored under it is kept, even when the address
    // is a different one.
    if (zirvo::utils::fileExists("avatars/" + fileName)) {
        if (completion) completion();
        return;
    }
    auto& downloads = DownloadManager::get();
    downloads.init("avatars", url);
    downloads.downloadFile(
        fileName,
        [completion](const DownloadManager::Event& e) {
            // Events of other phases are ignored. Unlike a cover, a picture that fails to arrive
            // is logged and its completion is not run.
            if (e.phase != "ended") return;
            if (e.isError) {
                print("the picture download failed: " + e.message);
                return;
            }
            if (completion) completion();
        },
        isWholePicture);
}

// ---- messages

void FirebaseBridge::showQueryError(std::function<void()> closed) {
    OnlineDialogs::showDialog(OnlineDialogs::text("TITLE_ERROR"), queryError,
                              {OnlineDialogs::text("OPTION_OK")}, [closed](int) {
                                  // The index of the chosen answer is ignored, as every way of
                                  // closing the dialog leads to the same callback.
                                  if (closed) closed();
                              });
}

void FirebaseBridge::showDownloadError() {
    OnlineDialogs::showDialog(OnlineDialogs::text("TITLE_ERROR"),
                              OnlineDialogs::text("MESSAGE_DOWNLOAD_ERROR"),
                              {OnlineDialogs::text("OPTION_OK")});
}
