/*
 * Keeps the player's high score on the device and talks to the platform's game services plug-in
 * about leaderboards, friends and photos. Calls that need a local player and come too early are
 * parked by whenConnected, which starts setup; the chain of init, login and loadLocalPlayer ends
 * in localPlayerStep, which runs the set-up callbacks and then the parked calls. Plug-in replies
 * come back through guarded, so none reaches a destroyed object. Top lists pass through a cache:
 * getLeaderboardData returns what is stored, while onTopList and finishTopList refresh it, add
 * player names and write both files.
 */
#include "auxiliary/ZirvoUtils/GameNetworkFunction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/utils.h"
#include "auxiliary/OlderBackendSettings.h"
#include "engine/core/Clock.h"
#include "engine/net/TcpProbe.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"
#include "online/CloudBackend.h"

using nlohmann::json;

namespace zirvo {

namespace {

std::unique_ptr<GameNetworkFunction>& slot() {
    static std::unique_ptr<GameNetworkFunction> m;
    return m;
}

void say(const std::string& line) {
    zirvo::print("GameNetworkFunction: " + line);
}

double now() {
    return engine::WallClock::nowSeconds();
}

const OlderBackendSettings::GameServices& settings() {
    return OlderBackendSettings::get().gameServices;
}

void alert(const std::string& title, const std::string& message) {
    engine::NativeServices::get().showAlert(title, message, {"Close"}, {});
}

std::string lower(std::string text) {
    // unsigned char is needed, because tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<double> finiteNumber(const json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(name);
    if (it == object.end()) return std::nullopt;
    return anyNumber(*it);
}

std::optional<std::string> textOf(const json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Whole scores are written as whole numbers.
json asNumber(double score) {
    // Below 2^53 a double holds each whole number exactly, so the cast changes nothing: 120.0 is
    // written as 120, while 120.5, infinities and larger values stay doubles.
    if (score == std::floor(score) && std::fabs(score) < 9007199254740992.0)
        return static_cast<std::int64_t>(score);
    return score;
}

json leaderboard(const char* timeScope, int last) {
    return {{"category", settings().leaderboardId},
            {"playerScope", "Global"},
            {"timeScope", timeScope},
            {"range", {1, last}}};
}

}  // namespace

GameNetworkFunction& GameNetworkFunction::get() {
    if (!slot()) slot().reset(new GameNetworkFunction());
    return *slot();
}

void GameNetworkFunction::reset() {
    slot().reset();
}

GameNetworkFunction::GameNetworkFunction() {
    if (engine::System::get().has(engine::Capability::GameServices)) {
        plugin_ = gameServicesPlugin();
        if (!plugin_) say("the system has game services but no plug-in is built in");
    }
    // True only when the plug-in exists; the public calls that use plugin_ test this first, so
    // plugin_ is not null past that test.
    android_ = plugin_ != nullptr;
    auto cache = utils::loadData(cacheFile, false);
    if (cache.record) cache_ = readCache(*cache.record);
    auto players = utils::loadData(playersFile, false);
    if (players.record) names_ = readNames(*players.record);
}

GameNetworkFunction::~GameNetworkFunction() {
    *alive_ = false;
}

template <typename F>
GameServicesPlugin::Listener GameNetworkFunction::guarded(F f) {
    // Wraps a listener so that it runs only while the object lives. The weak pointer alone is not
    // enough: localPlayerStep holds a strong copy of alive_ on the stack, so the flag the
    // destructor sets to false is checked as well.
    return [alive = std::weak_ptr<bool>(alive_), f = std::move(f)](const GameServicesEvent& e) {
        auto flag = alive.lock();
        if (flag && *flag) f(e);
    };
}

GameNetworkFunction::Cache GameNetworkFunction::readCache(const json& file) {
    Cache c;
    if (!file.is_object()) return c;
    // 0 counts as very old, so the next getLeaderboardData asks for a new list.
    c.time = finiteNumber(file, "time").value_or(0);
    if (auto data = file.find("data"); data != file.end() && data->is_array())
        for (const auto& entry : *data)
            if (entry.is_object()) c.data.push_back(entry);
    return c;
}

std::map<std::string, GameNetworkFunction::PlayerName> GameNetworkFunction::readNames(
    const json& file) {
    std::map<std::string, PlayerName> out;
    if (!file.is_object()) return out;
    for (const auto& [id, value] : file.items()) {
        if (!value.is_object()) continue;
        PlayerName p;
        if (auto name = textOf(value, "name")) p.name = *name;
        p.time = finiteNumber(value, "time").value_or(0);
        out[id] = p;
    }
    return out;
}

GameNetworkFunction::LocalRecord GameNetworkFunction::getLocalRecord() {
    // Read from the file once and then kept. With no record or an empty one localRecord_ stays
    // unset, so the next call reads again.
    if (!localRecord_) {
        auto loaded = utils::loadData(recordFile, true);
        // A changed file costs the record: it is set to 0, loses its upload mark and is saved back
        // at once. The warning is shown at most once per instance.
        if (loaded.modified.value_or(false)) {
            if (!warnedTampered_) {
                warnedTampered_ = true;
                alert("Warning", "You modified the HighScore, all your record will be deleted!");
            }
            localRecord_ = 0;
            uploadDone_ = false;
            utils::saveData({{"hightScore", 0}}, recordFile, true);
        } else if (loaded.record && !(loaded.record->is_object() && loaded.record->empty())) {
            localRecord_ = finiteNumber(*loaded.record, "hightScore").value_or(0);
            auto mark = loaded.record->is_object() ? loaded.record->find("uploadDone")
                                                   : loaded.record->end();
            uploadDone_ = loaded.record->is_object() && mark != loaded.record->end() &&
                          mark->is_boolean() && mark->get<bool>();
        }
    }
    return {localRecord_, uploadDone_};
}

void GameNetworkFunction::saveLocalRecord(double score, bool uploadMark) {
    say("saveLocalRecord " + numberToText(score));
    if (!localRecord_) getLocalRecord();
    const double record = localRecord_.value_or(0);
    // Without the mark only a higher score is saved: with 100 stored, 90 and 100 change nothing
    // and 120 is written. With the mark the comparison is skipped, so a lower score would replace
    // the record.
    if (record >= score && !uploadMark) return;
    localRecord_ = score;
    // A new record drops the old mark, since the higher score has not been sent.
    uploadDone_ = uploadMark;
    json saved = {{"hightScore", asNumber(score)}};
    if (uploadMark) saved["uploadDone"] = true;
    utils::saveData(saved, recordFile, true);
}

void GameNetworkFunction::setup(SetupCallback callback) {
    if (!android_) return;
    // Queued before the settingUp_ test, so calls made during a running set-up share its result.
    if (callback) setupCallbacks_.push_back(std::move(callback));
    if (settingUp_) return;
    settingUp_ = true;
    // After a failed init, later set-ups use the other name and go from init straight to loading
    // the player.
    if (!initFailed_) {
        plugin_->init("google", guarded([this](const GameServicesEvent& e) { initStep(e); }));
    } else {
        plugin_->init("gamecenter", guarded([this](const GameServicesEvent&) { loginStep(); }));
    }
}

void GameNetworkFunction::initStep(const GameServicesEvent& e) {
    if (!e.isError) {
        plugin_->request("login", {{"userInitiated", true}},
                         guarded([this](const GameServicesEvent&) { loginStep(); }));
        return;
    }
    initFailed_ = true;
    // Cleared so that a later setup can start; queued callbacks and parked calls stay for it.
    settingUp_ = false;
    std::string message =
        e.errorMessage.empty() ? "Can not init Google Game Service" : e.errorMessage;
    if (lower(message) == "service disabled")
        message = "Please enable Google Play Service for using leader board";
    alert("Google Game Service Error", message);
}

// The login reply is not examined; whether a player is there shows in the reply to this request.
void GameNetworkFunction::loginStep() {
    plugin_->request("loadLocalPlayer", json::object(),
                     guarded([this](const GameServicesEvent& e) { localPlayerStep(e); }));
}

void GameNetworkFunction::localPlayerStep(const GameServicesEvent& e) {
    settingUp_ = false;
    if (!e.isError) {
        alias_ = textOf(e.data, "alias").value_or("");
        playerID_ = textOf(e.data, "playerID").value_or("");
        isConnect = true;
    } else {
        say("no local player: " + e.errorMessage);
    }
    // A callback may call reset and destroy this object. The local copy of alive_ outlives it, and
    // exchange moves the list to the stack, so the loop can test the flag and leave without
    // touching a member. Calls added meanwhile go to the emptied member list.
    auto alive = alive_;
    for (auto& callback : std::exchange(setupCallbacks_, {})) {
        callback(e);
        if (!*alive) return;
    }
    // Without a local player the calls wait for a later set-up.
    if (!isConnect) return;
    for (auto& call : std::exchange(waitingCalls_, {})) {
        call();
        if (!*alive) return;
    }
}

void GameNetworkFunction::whenConnected(std::function<void()> call) {
    // Added before setup, so even a reply that comes at once finds it; a set-up already running
    // will pick it up too.
    waitingCalls_.push_back(std::move(call));
    setup();
}

void GameNetworkFunction::getFriendList(GameServicesPlugin::Listener listener) {
    if (!android_) return;
    if (!isConnect) {
        whenConnected([this, listener] { getFriendList(listener); });
        return;
    }
    plugin_->request("loadFriends", json::object(), guarded(std::move(listener)));
}

// Returns false without a message when there is no plug-in; silent only mutes the alert.
bool GameNetworkFunction::checkConnection(bool silent) {
    if (!android_) return false;
    const auto& s = settings();
    if (engine::tcpProbe(s.probeHost, s.probePort, probeTimeoutMs)) return true;
    if (!silent) alert("Error", "No intenet conection, please check and try again!");
    return false;
}

void GameNetworkFunction::loadPlayerPhoto(std::optional<std::string> playerId,
                                          std::function<void()> callback) {
    if (!android_) return;
    if (!isConnect) {
        whenConnected([this, playerId, callback] { loadPlayerPhoto(playerId, callback); });
        return;
    }
    // playerID_ is read here, after the connection, so a parked call without an id gets the local
    // player's id.
    plugin_->request("loadPlayerPhoto",
                     {{"playerID", playerId.value_or(playerID_)}, {"size", "Small"}},
                     guarded([callback](const GameServicesEvent& e) {
                         if (callback) callback();
                         if (e.photo) {
                             e.photo->x = 200;
                             e.photo->y = 200;
                         }
                     }));
}

// true means sent or parked, not accepted; the callback runs after an error reply too. A parked
// call comes through here again, connection test included.
bool GameNetworkFunction::submitHighScore(double score, std::function<void()> callback,
                                          bool silent) {
    if (!android_) return false;
    if (!checkConnection(silent)) return false;
    if (!isConnect) {
        whenConnected(
            [this, score, callback, silent] { submitHighScore(score, callback, silent); });
        return true;
    }
    plugin_->request("setHighScore",
                     {{"localPlayerScore",
                       {{"category", settings().leaderboardId}, {"value", asNumber(score)}}}},
                     guarded([this, score, callback](const GameServicesEvent& e) {
                         if (e.isError) {
                             say("setHighScore failed: " + e.errorMessage);
                         } else if (!localRecord_ || *localRecord_ == score) {
                             // If the record grew while the request ran, it is left alone: after a
                             // reply for 120 with 150 stored, saving with the mark would put 120
                             // over 150.
                             saveLocalRecord(score, true);
                         }
                         if (callback) callback();
                     }));
    return true;
}

bool GameNetworkFunction::getSimpleLeaderboardData(bool checkNetwork,
                                                   std::function<void()> callback) {
    if (!android_) return false;
    // Reset first, so a failed or empty reply leaves 0 and not an older score.
    todayHighScore = 0;
    if (checkNetwork && !checkConnection(true)) return false;
    if (!isConnect) {
        // The connection has been tested or waived by now, so the parked call skips the test.
        whenConnected([this, callback] { getSimpleLeaderboardData(false, callback); });
        return true;
    }
    plugin_->request("loadScores", {{"leaderboard", leaderboard("Today", 2)}},
                     guarded([this, callback](const GameServicesEvent& e) {
                         if (e.data.is_array() && !e.data.empty())
                             todayHighScore = finiteNumber(e.data.front(), "value").value_or(0);
                         if (callback) callback();
                     }));
    return true;
}

bool GameNetworkFunction::showLeaderboard() {
    if (!android_) return false;
    if (!checkConnection(false)) return false;
    if (!isConnect) {
        whenConnected([this] { showLeaderboard(); });
        return true;
    }
    plugin_->show("leaderboards", {{"category", settings().leaderboardId}});
    return true;
}

// Past the plug-in test the stored list is returned at once, and newer data comes only through the
// callback. That runs only after a request, so with a fresh cache it is not called.
json GameNetworkFunction::getLeaderboardData(std::function<void(const Cache&)> callback) {
    if (!android_) return json::array();
    if (!isConnect) {
        whenConnected([this, callback] { getLeaderboardData(callback); });
        return cache_.data;
    }
    if (now() - cache_.time < cacheSeconds) return cache_.data;
    // Stamped before the reply, so calls made in the meantime use the cache instead of sending the
    // same request.
    cache_.time = now();
    plugin_->request(
        "loadScores", {{"leaderboard", leaderboard("AllTime", 10)}},
        guarded([this, callback](const GameServicesEvent& e) { onTopList(e, callback); }));
    return cache_.data;
}

void GameNetworkFunction::onTopList(const GameServicesEvent& e,
                                    std::function<void(const Cache&)> callback) {
    // An error reply keeps the list the player saw last.
    if (!e.isError && e.data.is_array()) {
        cache_.data = json::array();
        for (const auto& entry : e.data)
            if (entry.is_object()) cache_.data.push_back(entry);
    }
    cache_.time = now();
    json refresh = json::array();
    for (const auto& entry : cache_.data) {
        auto id = textOf(entry, "playerID");
        if (!id) continue;
        PlayerName& p = names_[*id];  // a new one: "noname", never refreshed
        if (now() - p.time > nameSeconds) {
            // Stamped when asked, not when answered, so a player whose name never arrives is not
            // asked for again until nameSeconds pass.
            p.time = now();
            refresh.push_back(*id);
        }
    }
    if (refresh.empty()) {
        finishTopList(std::move(callback));
        return;
    }
    plugin_->request("loadPlayers", {{"playerIDs", refresh}},
                     guarded([this, callback](const GameServicesEvent& reply) {
                         // One player asked for comes back as that player alone.
                         json players =
                             reply.data.is_object() ? json::array({reply.data}) : reply.data;
                         if (players.is_array())
                             for (const auto& p : players) {
                                 auto id = textOf(p, "playerID");
                                 auto alias = textOf(p, "alias");
                                 if (id && alias) names_[*id].name = *alias;
                             }
                         finishTopList(callback);
                     }));
}

void GameNetworkFunction::finishTopList(std::function<void(const Cache&)> callback) {
    for (auto& entry : cache_.data)
        if (auto id = textOf(entry, "playerID")) entry["name"] = names_[*id].name;

    json names = json::object();
    for (const auto& [id, p] : names_)
        names[id] = {{"name", p.name}, {"time", p.time}};
    const json cache = {{"time", cache_.time}, {"data", cache_.data}};
    // Each save hands its file to the utilities, then the next follows 10 ms on.
    for (const auto& save : {std::pair{playersFile, names}, std::pair{cacheFile, cache}})
        saves_.addTask([save](Queue::Completion done) {
            utils::saveData(save.second, save.first, false);
            ManagedTimers::get().performWithDelay(10, done);
        });
    if (callback) callback(cache_);
}

}  // namespace zirvo
