#pragma once
// The platform's game services (leaderboards of Google Play Games services
// on Android) as the game-services leaderboard sees them: initialisation for
// a provider, requests by name, and the service's own screens. Replies come
// back through the listener of each call. Where the platform has game
// services its plug-in is installed here; elsewhere there is none.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/DisplayObject.h"

struct GameServicesEvent {
    bool isError = false;
    std::string errorMessage;  // with isError, when the service says why
    nlohmann::json data;       // the reply's data (a player, scores, players)
    engine::ObjectPtr photo;   // the picture of "loadPlayerPhoto"
};

class GameServicesPlugin {
  public:
    using Listener = std::function<void(const GameServicesEvent&)>;

    virtual ~GameServicesPlugin() = default;
    // "google" or "gamecenter".
    virtual void init(const std::string& provider, Listener listener) = 0;
    // "login", "loadLocalPlayer", "loadFriends", "loadPlayerPhoto",
    // "setHighScore", "loadScores", "loadPlayers".
    virtual void request(const std::string& name, const nlohmann::json& params,
                         Listener listener) = 0;
    // The service's own screen ("leaderboards").
    virtual void show(const std::string& name, const nlohmann::json& params) = 0;
};

// The platform's plug-in, where one is built in (tests put one in).
void setGameServicesPlugin(std::shared_ptr<GameServicesPlugin> plugin);
std::shared_ptr<GameServicesPlugin> gameServicesPlugin();
