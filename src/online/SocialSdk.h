#pragma once
// The social network's SDK as the game sees it. It reports everything through
// one listener; a graph request carries an id that its reply echoes, so each
// reply reaches the request it answers. Where the platform has the SDK, its
// plug-in is installed here; elsewhere SimulatedSocialSdk stands in.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct SocialEvent {
    std::string type;   // "session", "dialog" or "request"
    std::string phase;  // session: "login", "loginFailed", "loginCancelled" or "logout"
    std::optional<std::string> token;  // session "login"; a secret: never log it
    std::uint64_t requestId = 0;       // request: the id it was sent with
    std::string response;              // request: the reply as JSON text
    bool isError = false;              // request and dialog
    bool didComplete = false;          // dialog
};

class SocialSdk {
  public:
    using Listener = std::function<void(const SocialEvent&)>;

    virtual ~SocialSdk() = default;
    virtual void setListener(Listener listener) = 0;
    // Finished its own start.
    virtual bool isActive() const = 0;
    // Nothing while logged out.
    virtual std::optional<std::string> currentAccessToken() const = 0;
    virtual void login(const std::vector<std::string>& permissions) = 0;
    virtual void logout() = 0;
    // A graph request by path ("me"); the reply event carries the id.
    virtual void request(std::uint64_t requestId, const std::string& path,
                         const std::string& method) = 0;
    // A dialog of a kind ("link", "requests") with its options.
    virtual void showDialog(const std::string& kind, const nlohmann::json& options) = 0;
};

// The platform's SDK plug-in, where one is built in (tests put one in).
void setSocialSdkPlugin(std::shared_ptr<SocialSdk> plugin);
std::shared_ptr<SocialSdk> socialSdkPlugin();
