#include "online/SimulatedSocialSdk.h"

#include "online/DebugData.h"

using nlohmann::json;

void SimulatedSocialSdk::login(const std::vector<std::string>&) {
    if (listener_) listener_(SocialEvent{.type = "session", .phase = "login"});
}

void SimulatedSocialSdk::request(std::uint64_t requestId, const std::string& path,
                                 const std::string&) {
    const DebugData& data = DebugData::get();
    json reply;
    if (path == "me") {
        reply = {{"id", data.facebookUser.facebookId.value_or("")},
                 {"name", data.facebookUser.displayName.value_or("")}};
    } else if (path == "me/friends") {
        json friends = json::array();
        for (const auto& f : data.facebookFriends)
            friends.push_back(toJson(f));
        reply = {{"data", friends}};
    } else {
        return;
    }
    if (listener_)
        listener_(SocialEvent{.type = "request", .requestId = requestId, .response = reply.dump()});
}
