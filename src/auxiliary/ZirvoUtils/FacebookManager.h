#pragma once
// The earlier social-network manager, on the older plug-in interface
// (LegacySocialPlugin): log-in that reuses a saved access token, graph
// requests, the feed and app-request dialogs, and log-out. The game uses
// FacebookV4Manager; only the developer bench loads this one.
//
// The access token is a secret: it is kept in the credential store under
// "saveFbToken.txt" and never logged. App id, default link and picture,
// request object ids and invitation text are settings
// (OlderBackendSettings::social).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auxiliary/ZirvoUtils/LegacySocialPlugin.h"

namespace zirvo {

class FacebookManager {
  public:
    static constexpr const char* tokenName = "saveFbToken.txt";
    static constexpr std::array<const char*, 3> permissions{"publish_actions", "email",
                                                            "user_friends"};
    static constexpr int sessionSeconds = 7200;
    static constexpr const char* postedToast = "Successfully posted on your wall ";

    struct LoginCallbacks {
        std::function<void()> success, fail;
    };
    // {success = true, result} or {success = false, errorMessage}: the decoded
    // reply, or its text when it does not decode.
    struct Reply {
        bool success = false;
        nlohmann::json result;
        nlohmann::json errorMessage;
    };
    using RequestCallback = std::function<void(const Reply&, const std::string& tag)>;
    // (response, completion flag, error flag)
    using DialogCallback =
        std::function<void(const std::string& response, bool didComplete, bool isError)>;

    // The manager of the run, made on first use with the platform's plug-in
    // or the stand-in.
    static FacebookManager& get();
    static void reset();
    ~FacebookManager();

    // Asks for the permissions only when no token is saved (an empty saved
    // token counts as none). A completed log-in saves the new token and calls
    // success, every later one too, until the next login() replaces them.
    void login(LoginCallbacks callbacks = {});
    // Removes the saved token, asks the plug-in to log out, and calls back
    // once it has (at once in a run without a log-in).
    void logout(std::function<void()> callback = {});
    // The platform's plug-in is present.
    bool sessionValid() const;

    // Dialogs; each makes its callback the one pending dialog callback.
    void postToWall(const nlohmann::json& params, DialogCallback callback = {});
    void requestHelp(const nlohmann::json& params, DialogCallback callback = {});
    void sendHelp(const nlohmann::json& params, DialogCallback callback = {});
    void invitePlay(const std::vector<std::string>& ids, DialogCallback callback = {});

    // Posts to the player's feed behind the activity indicator; a success
    // shows the toast postedToast.
    void postToMyWall(const nlohmann::json& params, RequestCallback callback = {});

    // Graph requests; a second request under the same tag replaces the
    // callback that waits there.
    void getMyInfo(RequestCallback callback);
    void getMyInfo2(RequestCallback callback);
    void getMyInfo3(RequestCallback callback);
    void getMyInfo4(RequestCallback callback);
    void getMyInfo5(RequestCallback callback);
    void getFriendList(RequestCallback callback);
    void getInvitableFriendList(RequestCallback callback);
    void getAllApprequests(RequestCallback callback);
    // An app request by its id (a plain id; any other is answered as a
    // failure without a request).
    void deleteApprequest(const std::string& id, RequestCallback callback);

    // Where the toast goes; by default the library's toast queue.
    std::function<void(const std::string& text)> showToast;

    LegacySocialPlugin& plugin() { return *plugin_; }
    std::vector<std::string> pendingTags() const;

  private:
    explicit FacebookManager(std::shared_ptr<LegacySocialPlugin> plugin);
    void onEvent(const LegacySocialEvent& event);
    void route(const LegacySocialEvent& event);
    void request(const std::string& tag, const std::string& path, const nlohmann::json& argument,
                 RequestCallback callback);
    void dialog(const std::string& action, const nlohmann::json& options, DialogCallback callback);

    std::shared_ptr<LegacySocialPlugin> plugin_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::string, RequestCallback> pending_;
    DialogCallback dialog_;
    LoginCallbacks login_;
    std::function<void()> logout_;
    bool listening_ = false;  // the plug-in has the listener (a log-in ran)
};

}  // namespace zirvo
