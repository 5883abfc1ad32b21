/*
 * Keeps the one installed plug-in in a function-local static, built on first use; the slot is null
 * until something is set.
 */
#include "online/SocialSdk.h"

namespace {

std::shared_ptr<SocialSdk>& pluginSlot() {
    static std::shared_ptr<SocialSdk> plugin;
    return plugin;
}

}  // namespace

void setSocialSdkPlugin(std::shared_ptr<SocialSdk> plugin) {
    pluginSlot() = std::move(plugin);
}
std::shared_ptr<SocialSdk> socialSdkPlugin() {
    return pluginSlot();
}
