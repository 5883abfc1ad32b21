/*
 * Holds the process's one social plug-in, null until installed, and the simulated one. The
 * simulation keeps the listener from login and sends later request and logout events to it, inside
 * the call.
 */
#include "auxiliary/ZirvoUtils/LegacySocialPlugin.h"

#include "online/SimulatedSocialSdk.h"

using nlohmann::json;

namespace {

std::shared_ptr<LegacySocialPlugin>& pluginSlot() {
    static std::shared_ptr<LegacySocialPlugin> plugin;
    return plugin;
}

}  // namespace

void setLegacySocialPlugin(std::shared_ptr<LegacySocialPlugin> plugin) {
    pluginSlot() = std::move(plugin);
}

std::shared_ptr<LegacySocialPlugin> legacySocialPlugin() {
    return pluginSlot();
}

void SimulatedLegacySocial::login(const std::string&, Listener listener,
                                  const std::optional<std::vector<std::string>>&,
                                  const std::optional<std::string>&, int) {
    listener_ = std::move(listener);
    if (listener_)
        listener_(LegacySocialEvent{.type = "session", .phase = "login", .token = standInToken});
}

void SimulatedLegacySocial::request(const std::string& path, const std::string&, const json&,
                                    const std::string& tag) {
    auto reply = simulatedGraphReply(path);
    // Before the first login there is no listener, so even a path with a canned reply ends
    // silently.
    if (reply && listener_)
        listener_(LegacySocialEvent{.type = "request", .response = reply->dump(), .tag = tag});
}

void SimulatedLegacySocial::logout() {
    // The listener is kept, so requests made after a logout are still answered.
    if (listener_) listener_(LegacySocialEvent{.type = "session", .phase = "logout"});
}
