/*
 * Picks the push plugin at start-up and turns arriving notifications into an alert or a song to
 * focus. The plugin lives in one shared slot that initPush reads when it runs, so setPushPlugin
 * has to come before it to have an effect.
 */
#include "frame/Push.h"

#include "ZirvoUtils/utils.h"
#include "engine/system/Json.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"
#include "frame/Application.h"

#ifndef KEYLARK_PUSH_APP_ID
#error "KEYLARK_PUSH_APP_ID must be set by the build"
#endif

namespace {

std::shared_ptr<PushPlugin>& slot() {
    static std::shared_ptr<PushPlugin> p;
    return p;
}

// A text comes back without quotes; other values are encoded as JSON, so the number 7 gives "7".
std::string asText(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : engine::Json::encode(v);
}

void alert(const std::string& title, const std::string& message) {
    engine::NativeServices::get().showAlert(title, message, {"OK"}, nullptr);
}

}  // namespace

void setPushPlugin(std::shared_ptr<PushPlugin> plugin) {
    slot() = std::move(plugin);
}
std::shared_ptr<PushPlugin> pushPlugin() {
    return slot();
}

const std::string& pushAppId() {
    static const std::string id = KEYLARK_PUSH_APP_ID;
    return id;
}

const std::string& pushSenderNumber() {
    static const std::string sender = KEYLARK_PUSH_SENDER;
    return sender;
}

std::shared_ptr<PushPlugin> initPush() {
    std::shared_ptr<PushPlugin> plugin;
    std::string sender;
    // Both conditions must hold. Otherwise NoPush takes the plugin's place and gets an empty
    // sender, so callers always receive an object.
    if (engine::System::get().has(engine::Capability::Push) && slot()) {
        plugin = slot();
        sender = pushSenderNumber();
    } else {
        plugin = std::make_shared<NoPush>();
    }
    plugin->Init(pushAppId(), sender, DidReceiveRemoteNotification);
    return plugin;
}

void DidReceiveRemoteNotification(const std::string& message, const nlohmann::json& additionalData,
                                  bool /*isActive*/) {
    // Null is tested first, since it is not an object and the next check would drop a plain
    // message.
    if (additionalData.is_null()) {
        zirvo::print(message);
        alert("Piano Message!", message);
        return;
    }
    if (!additionalData.is_object()) return;
    // The first key found decides: focusToSong wins over title, and title over actionSelected.
    // With focusToSong no alert is shown, and an object with none of the three is ignored.
    if (auto song = additionalData.find("focusToSong"); song != additionalData.end()) {
        Application::get().focusToSong = asText(*song);
        return;
    }
    if (auto title = additionalData.find("title"); title != additionalData.end()) {
        alert(asText(*title), message);
        return;
    }
    if (auto action = additionalData.find("actionSelected"); action != additionalData.end())
        alert("Button Pressed!", "ButtonID: " + asText(*action));
}
