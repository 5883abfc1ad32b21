#pragma once
// Stands in for the social network's SDK where the platform has none. It is
// active, never holds an access token, and answers at once, inside the call:
// a log-in succeeds without a token, "me" answers the canned social user and
// "me/friends" the canned friends (DebugData); other paths and every other
// call do nothing.
#include "online/SocialSdk.h"

class SimulatedSocialSdk final : public SocialSdk {
  public:
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    bool isActive() const override { return true; }
    std::optional<std::string> currentAccessToken() const override { return std::nullopt; }
    void login(const std::vector<std::string>& permissions) override;
    void logout() override {}
    void request(std::uint64_t requestId, const std::string& path,
                 const std::string& method) override;
    void showDialog(const std::string&, const nlohmann::json&) override {}

  private:
    Listener listener_;
};

// The stand-in's answer to a graph request: the canned social user for "me",
// the canned friends for "me/friends", nothing for any other path.
std::optional<nlohmann::json> simulatedGraphReply(const std::string& path);
