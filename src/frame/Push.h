#pragma once
// Push notifications. Where the push service exists its plug-in is given the
// app's id, the sender number and the handler; everywhere else an object that
// ignores every call takes its place.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

// message, additional data (null: none), whether the app was active.
using NotificationHandler = std::function<void(const std::string&, const nlohmann::json&, bool)>;

class PushPlugin {
  public:
    virtual ~PushPlugin() = default;
    virtual void Init(const std::string& appId, const std::string& senderNumber,
                      NotificationHandler handler) = 0;
};

// Stands in where there is no push service: every call does nothing.
class NoPush final : public PushPlugin {
  public:
    void Init(const std::string&, const std::string&, NotificationHandler) override {}
};

// The plug-in of the push service, where one is built in (tests put one in).
void setPushPlugin(std::shared_ptr<PushPlugin> plugin);
std::shared_ptr<PushPlugin> pushPlugin();

// The app's id and sender number, settings of the build.
const std::string& pushAppId();
const std::string& pushSenderNumber();

// The plug-in (with the push capability) or NoPush, initialised with the
// handler; the sender number is passed only to a real plug-in.
std::shared_ptr<PushPlugin> initPush();

// A received notification: data with `focusToSong` stores that song for the
// song book; data with `title` shows it in an alert with the message; data
// with `actionSelected` shows "Button Pressed!"; no data shows
// "Piano Message!" with the message.
void DidReceiveRemoteNotification(const std::string& message, const nlohmann::json& additionalData,
                                  bool isActive);
