#pragma once
// One all-time leaderboard of the platform's game services: set-up and
// log-in, score submission, today's best score, a cached top 10 with player
// names, the service's own leaderboard screen and a connectivity probe; and
// the player's best score in a protected local record. No module of the game
// loads it (its leaderboards are the backend's per-song records).
//
// The service road runs where the system has game services (a plug-in in
// GameServicesPlugin.h); elsewhere every service operation does nothing and
// checkConnection gives false. The local record works everywhere.
//
// Files in the documents folder:
//   "record.dat"       protected: {hightScore, uploadDone}
//   "Leaderboard.dat"  {time, data}: the last top 10, each entry with
//                      playerID, value and the name added here
//   "allPlayer.dat"    player id -> {name, time}
// Times are calendar seconds (engine::WallClock). The leaderboard id and the
// probe's host and port are settings (OlderBackendSettings::gameServices).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/Queue.h"
#include "auxiliary/ZirvoUtils/GameServicesPlugin.h"

namespace zirvo {

class GameNetworkFunction {
  public:
    static constexpr const char* recordFile = "record.dat";
    static constexpr const char* cacheFile = "Leaderboard.dat";
    static constexpr const char* playersFile = "allPlayer.dat";
    static constexpr double cacheSeconds = 60;
    static constexpr double nameSeconds = 86400;
    static constexpr long probeTimeoutMs = 1000;

    struct LocalRecord {
        std::optional<double> record;
        bool uploadDone = false;
    };
    struct PlayerName {
        std::string name = "noname";
        double time = 0;
    };
    struct Cache {
        double time = 0;
        nlohmann::json data = nlohmann::json::array();
    };
    using SetupCallback = std::function<void(const GameServicesEvent&)>;

    // The module of the run, made on first use (reading the two cache files).
    static GameNetworkFunction& get();
    static void reset();
    ~GameNetworkFunction();

    // The system has game services (and a plug-in for them).
    bool isAndroid() const { return android_; }

    // The record of "record.dat", read on first use. A file that fails its
    // check warns once and becomes 0 (rewritten); a missing or empty one
    // leaves the record unset, to be read again next time.
    LocalRecord getLocalRecord();
    // Keeps the score when it beats the record, or always when marked as
    // uploaded; saves it then.
    void saveLocalRecord(double score, bool uploadMark = false);

    // Service road. Set-up connects and logs in; every callback given gets
    // the local-player event once.
    void setup(SetupCallback callback = {});
    void getFriendList(GameServicesPlugin::Listener listener);
    // A TCP connection to the probe's host and port within 1 s (blocking).
    // Offline, unless silent, an alert says so.
    bool checkConnection(bool silent);
    // The player's picture (the local player's without an id) is placed at
    // (200, 200); the callback runs when the service answers.
    void loadPlayerPhoto(std::optional<std::string> playerId, std::function<void()> callback);
    // False when offline. The local record is marked uploaded only after a
    // reply without error, and only when it equals the score.
    bool submitHighScore(double score, std::function<void()> callback = {}, bool silent = false);
    // Today's best into todayHighScore; false when asked to check the
    // network and offline.
    bool getSimpleLeaderboardData(bool checkNetwork, std::function<void()> callback = {});
    // The cached top list. At most one request every 60 s; its callback gets
    // the refreshed cache.
    nlohmann::json getLeaderboardData(std::function<void(const Cache&)> callback = {});
    // The service's leaderboard screen; false when offline.
    bool showLeaderboard();

    bool isConnect = false;
    double todayHighScore = 0;
    const Cache& cache() const { return cache_; }
    const std::map<std::string, PlayerName>& names() const { return names_; }
    const std::string& alias() const { return alias_; }
    const std::string& playerID() const { return playerID_; }

    // The readers of the two cache files: what does not fit is left out.
    static Cache readCache(const nlohmann::json& file);
    static std::map<std::string, PlayerName> readNames(const nlohmann::json& file);

  private:
    GameNetworkFunction();
    // Runs the call once logged in; set-up starts when it is not running.
    void whenConnected(std::function<void()> call);
    void initStep(const GameServicesEvent& e);
    void loginStep();
    void localPlayerStep(const GameServicesEvent& e);
    void onTopList(const GameServicesEvent& e, std::function<void(const Cache&)> callback);
    void finishTopList(std::function<void(const Cache&)> callback);
    template <typename F>
    GameServicesPlugin::Listener guarded(F f);

    bool android_ = false;
    std::shared_ptr<GameServicesPlugin> plugin_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<double> localRecord_;
    bool uploadDone_ = false;
    bool warnedTampered_ = false;
    bool initFailed_ = false;
    bool settingUp_ = false;
    std::vector<SetupCallback> setupCallbacks_;
    std::vector<std::function<void()>> waitingCalls_;
    std::string alias_, playerID_;
    Cache cache_;
    std::map<std::string, PlayerName> names_;
    Queue saves_;
};

}  // namespace zirvo
