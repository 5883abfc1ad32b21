#pragma once
// The cloud backend as the game sees it: named operations that take at most
// one argument (a JSON value; operations of several values take an array of
// them in order) and, where they answer, call the callback once with a
// BackendReply. Where the platform has the backend, its plug-in is installed
// here; elsewhere the development backend stands in (see DevBackend.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "frame/Records.h"

struct BackendReply {
    bool isError = false;
    nlohmann::json result;  // null when absent
    std::optional<std::string> firebaseId;
    std::optional<BackendUser> linkedUser;
    std::optional<std::string> url;
    nlohmann::json zirvo;  // a number or numeric text; null when absent
    std::optional<std::int64_t> exp;
    nlohmann::json extra = nlohmann::json::object();

    // The balance as a whole number; nothing when absent or not numeric.
    std::optional<std::int64_t> zirvoNumber() const;
};

void to_json(nlohmann::json& j, const BackendReply& r);
void from_json(const nlohmann::json& j, BackendReply& r);

using BackendCallback = std::function<void(const BackendReply&)>;

class CloudBackend {
  public:
    virtual ~CloudBackend() = default;
    // Runs the operation; the callback (possibly empty) is called at most once,
    // by the operations that answer.
    virtual void call(const std::string& operation, const nlohmann::json& argument,
                      BackendCallback callback) = 0;

    // Ignores every operation and logs "call firebase function: <name>".
    static std::shared_ptr<CloudBackend> absent();
};

// The platform's backend plug-in, where one is built in (tests put one in).
void setCloudBackendPlugin(std::shared_ptr<CloudBackend> plugin);
std::shared_ptr<CloudBackend> cloudBackendPlugin();

// The plug-in when the system has the cloud backend and one is installed,
// else null.
std::shared_ptr<CloudBackend> platformCloudBackend();

// Operation names.
namespace backendop {
inline constexpr const char* authFirebaseAnonymously = "authFirebaseAnonymously";
inline constexpr const char* loginGoogle = "loginGoogle";
inline constexpr const char* authFirebaseWithFacebook = "authFirebaseWithFacebook";
inline constexpr const char* linkAnonymousWithFacebook = "linkAnonymousWithFacebook";
inline constexpr const char* getUserInfoById = "getUserInfoById";
inline constexpr const char* updateZirvo = "updateZirvo";
inline constexpr const char* updateScore = "updateScore";
inline constexpr const char* updateExp = "updateExp";
inline constexpr const char* addSongToUser = "addSongToUser";
inline constexpr const char* getFriendInfo = "getFriendInfo";
inline constexpr const char* getSongList = "getSongList";
inline constexpr const char* getCategoryList = "getCategoryList";
inline constexpr const char* getTopHitSonglist = "getTopHitSonglist";
inline constexpr const char* getSongRecords = "getSongRecords";
inline constexpr const char* getFileURLByPath = "getFileURLByPath";
inline constexpr const char* getLastUserForDevice = "getLastUserForDevice";
inline constexpr const char* putDeviceId = "putDeviceId";
inline constexpr const char* logoutFirebase = "logoutFirebase";
inline constexpr const char* logoutGoogle = "logoutGoogle";
inline constexpr const char* checkUpdate = "checkUpdate";
inline constexpr const char* getLinkSoundFont = "getLinkSoundFont";
inline constexpr const char* logEventTutorialBegin = "logEventTutorialBegin";
inline constexpr const char* logEventTutorialComplete = "logEventTutorialComplete";
inline constexpr const char* logEventSelectContent = "logEventSelectContent";
inline constexpr const char* logEventSpendMoney = "logEventSpendMoney";
inline constexpr const char* setUserProperty = "setUserProperty";
}  // namespace backendop

// A whole number given as a number or as numeric text ("120"); nothing for
// anything else.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value);
// Any number, or numeric text; nothing for anything else.
std::optional<double> anyNumber(const nlohmann::json& value);
