#pragma once
// The game's one wrapper of the social network: log-in with the game's
// permissions, log-out, the access token, the graph requests "me",
// "me/friends" and "me/invitable_friends", and the share and invite dialogs.
// The SDK's events become one-shot callbacks, and each graph reply goes to
// the caller of the request it answers. Where the system has no social SDK
// the simulated one answers (SimulatedSocialSdk.h).
//
// The access token is a secret: it is handed to the log-in's caller and never
// logged.
//
// While the simulated SDK answers, the pictures of social ids
// (Application::getAvatar) come from the development data,
// "avatars/social/<id>/picture", not from the social network's host.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/SocialSdk.h"

class FacebookV4Manager {
  public:
    static constexpr std::array<const char*, 2> permissions{"publish_actions", "user_friends"};
    static constexpr const char* requestMe = "requestMe";
    static constexpr const char* requestFriends = "requestFriends";
    static constexpr const char* requestInvitableFriends = "requestInvitableFriends";
    // Under the development data's base address.
    static constexpr const char* simulatedPictureFolder = "avatars/social/";

    struct LoginResult {
        std::optional<std::string> token;  // none from the simulated SDK
    };
    struct LoginCallbacks {
        std::function<void(const LoginResult&)> success;
        std::function<void()> fail;
    };
    // {success = true, result} or {success = false, errorMessage}: the decoded
    // reply, or its text when it does not decode.
    struct GraphReply {
        bool success = false;
        nlohmann::json result;
        nlohmann::json errorMessage;
    };
    using GraphCallback = std::function<void(const GraphReply&)>;
    // The SDK's dialog event (didComplete, isError).
    using DialogCallback = std::function<void(const SocialEvent&)>;
    struct ShareLink {
        std::string title, link, description;
    };

    // The manager of the run, made on first use with the platform's SDK or
    // the simulated one.
    static FacebookV4Manager& get();
    static void reset();
    ~FacebookV4Manager();

    // With a token already held, success runs at once. While the SDK has not
    // started, fail runs at once. Otherwise the SDK logs in and the outcome
    // arrives as an event. A new log-in replaces the callbacks of the last.
    void login(LoginCallbacks callbacks = {});
    void getMyInfo(GraphCallback callback);
    void getFriendList(GraphCallback callback);
    void getInvitableFriendList(GraphCallback callback);
    void postToMyWall(const ShareLink& link, DialogCallback callback = {});
    void invitePlay(DialogCallback callback = {});
    std::optional<std::string> getCurrentAccessToken() const;
    void logout(std::function<void()> callback = {});

    SocialSdk& sdk() { return *sdk_; }
    // Tags of the requests not yet answered, oldest first.
    std::vector<std::string> pendingTags() const;

  private:
    explicit FacebookV4Manager(std::shared_ptr<SocialSdk> sdk);
    void onEvent(const SocialEvent& event);
    void request(const char* tag, const char* path, GraphCallback callback);

    struct Pending {
        std::uint64_t id;
        std::string tag;
        GraphCallback callback;
    };
    std::shared_ptr<SocialSdk> sdk_;
    std::vector<Pending> pending_;
    std::uint64_t nextId_ = 0;
    LoginCallbacks login_;
    std::function<void()> logout_;
    DialogCallback dialog_;
};
