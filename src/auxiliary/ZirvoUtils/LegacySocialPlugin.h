#pragma once
// The social network's older plug-in interface, used only by the older
// social-network manager: log-in (reusing a saved access token), graph
// requests, dialogs and log-out, all answered through the listener given
// with the log-in. A graph request carries a tag that its reply echoes, so
// each reply reaches the request it answers. Where the platform has the
// social SDK its plug-in is installed here; elsewhere SimulatedLegacySocial
// stands in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct LegacySocialEvent {
    std::string type;   // "session", "dialog" or "request"
    std::string phase;  // session: "login", "loginFailed", "loginCancelled" or "logout"
    std::optional<std::string> token;  // session "login"; a secret: never log it
    std::string response;              // request: the reply as JSON text; dialog: its response
    bool isError = false;              // request and dialog
    bool didComplete = false;          // dialog
    std::string tag;                   // request: the tag it was sent with
};

class LegacySocialPlugin {
  public:
    using Listener = std::function<void(const LegacySocialEvent&)>;

    virtual ~LegacySocialPlugin() = default;
    // Without permissions the saved token is reused; sessionSeconds is the
    // plug-in's own session setting.
    virtual void login(const std::string& appId, Listener listener,
                       const std::optional<std::vector<std::string>>& permissions,
                       const std::optional<std::string>& token, int sessionSeconds) = 0;
    // A graph request by path and method; `argument` is what the request
    // passes besides (its tag, a table or a list of fields, or the post's
    // parameters). The reply event carries `tag`.
    virtual void request(const std::string& path, const std::string& method,
                         const nlohmann::json& argument, const std::string& tag) = 0;
    // A dialog ("feed", "apprequests") with its options.
    virtual void showDialog(const std::string& action, const nlohmann::json& options) = 0;
    virtual void logout() = 0;
};

// The platform's plug-in, where one is built in (tests put one in).
void setLegacySocialPlugin(std::shared_ptr<LegacySocialPlugin> plugin);
std::shared_ptr<LegacySocialPlugin> legacySocialPlugin();

// Stands in where the platform has no social SDK. It answers at once, inside
// the call: a log-in succeeds with a stand-in token, a log-out is confirmed,
// "me" answers the canned social user and "me/friends" the canned friends
// (DebugData); other paths and dialogs get no answer.
class SimulatedLegacySocial final : public LegacySocialPlugin {
  public:
    static constexpr const char* standInToken = "simulated-access-token";

    void login(const std::string& appId, Listener listener,
               const std::optional<std::vector<std::string>>& permissions,
               const std::optional<std::string>& token, int sessionSeconds) override;
    void request(const std::string& path, const std::string& method, const nlohmann::json& argument,
                 const std::string& tag) override;
    void showDialog(const std::string&, const nlohmann::json&) override {}
    void logout() override;

  private:
    Listener listener_;
};
