/*
 * Keeps the one installed game-services plug-in for the whole process; reading it before an
 * install gives a null pointer.
 */
#include "auxiliary/ZirvoUtils/GameServicesPlugin.h"

namespace {

std::shared_ptr<GameServicesPlugin>& pluginSlot() {
    static std::shared_ptr<GameServicesPlugin> plugin;
    return plugin;
}

}  // namespace

void setGameServicesPlugin(std::shared_ptr<GameServicesPlugin> plugin) {
    pluginSlot() = std::move(plugin);
}

std::shared_ptr<GameServicesPlugin> gameServicesPlugin() {
    return pluginSlot();
}
