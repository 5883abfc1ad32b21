/*
 * Answers log-ins and graph requests from canned debug data, calling the listener before the call
 * returns, so an event raised while no listener is set is lost. A request's path picks the reply,
 * which goes out as JSON text under the caller's id.
 */
#include "online/SimulatedSocialSdk.h"

#include "online/DebugData.h"

using nlohmann::json;

void SimulatedSocialSdk::login(const std::vector<std::string>&) {
    if (listener_) listener_(SocialEvent{.type = "session", .phase = "login"});
}

std::optional<json> simulatedGraphReply(const std::string& path) {
    const DebugData& data = DebugData::get();
    // A missing id or name becomes an empty string, so both keys are present in the reply.
    if (path == "me")
        return json{{"id", data.facebookUser.facebookId.value_or("")},
                    {"name", data.facebookUser.displayName.value_or("")}};
    if (path == "me/friends") {
        json friends = json::array();
        for (const auto& f : data.facebookFriends)
            friends.push_back(toJson(f));
        return json{{"data", friends}};
    }
    return std::nullopt;
}

void SimulatedSocialSdk::request(std::uint64_t requestId, const std::string& path,
                                 const std::string&) {
    auto reply = simulatedGraphReply(path);
    if (reply && listener_)
        listener_(
            SocialEvent{.type = "request", .requestId = requestId, .response = reply->dump()});
}
