/*
 * Passes log-in, graph requests and dialogs to a social plug-in and leads its events back to the
 * callers' callbacks. login() hands the plug-in the one listener, onEvent, which sorts events into
 * session, dialog and request; request replies go on to route(), which finds the waiting callback
 * by tag. Requests wait side by side in a map, while a dialog and a log-out have one slot each. So
 * login() has to come first for replies to arrive through this listener. The shared alive_ flag
 * tells late callbacks whether the manager still exists.
 */
#include "auxiliary/ZirvoUtils/FacebookManager.h"

#include <initializer_list>
#include <utility>

#include "ZirvoUtils/utils.h"
#include "auxiliary/OlderBackendSettings.h"
#include "auxiliary/ZirvoUtils/Toast.h"
#include "engine/core/MainQueue.h"
#include "engine/system/CredentialStore.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"
#include "online/OnlineDialogs.h"

using nlohmann::json;

namespace zirvo {

namespace {

std::unique_ptr<FacebookManager>& slot() {
    static std::unique_ptr<FacebookManager> m;
    return m;
}

void say(const std::string& line) {
    zirvo::print("FacebookManager: " + line);
}

// Takes both the system's capability and a plug-in that is present; either one alone counts as no
// SDK.
bool platformHasSdk() {
    return engine::System::get().has(engine::Capability::SocialSdk) && legacySocialPlugin();
}

std::shared_ptr<LegacySocialPlugin> choosePlugin() {
    if (platformHasSdk()) return legacySocialPlugin();
    if (engine::System::get().has(engine::Capability::SocialSdk))
        say("the system has a social SDK but no plug-in is built in");
    return std::make_shared<SimulatedLegacySocial>();
}

const OlderBackendSettings::Social& settings() {
    return OlderBackendSettings::get().social;
}

// The saved token; an empty one counts as none.
std::optional<std::string> savedToken() {
    auto token = engine::CredentialStore::get(FacebookManager::tokenName);
    if (token && token->empty()) return std::nullopt;
    return token;
}

// The named members of the caller's table that it has.
json pick(const json& params, std::initializer_list<const char*> names) {
    // Members the caller did not give stay absent instead of becoming null, and a table that is
    // not an object gives an empty object.
    json out = json::object();
    if (!params.is_object()) return out;
    for (const char* n : names)
        if (auto it = params.find(n); it != params.end()) out[n] = *it;
    return out;
}

// A missing member, one that is not a string and an empty string all give the fallback.
std::string textOr(const json& params, const char* name, const std::string& fallback) {
    if (!params.is_object()) return fallback;
    auto it = params.find(name);
    if (it == params.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return fallback;
    return it->get<std::string>();
}

// The ids "12" and "34" give "12,34"; no ids give an empty string.
std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) {
        if (!out.empty()) out += ',';
        out += id;
    }
    return out;
}

std::vector<std::string> textList(const json& params, const char* name) {
    std::vector<std::string> out;
    if (!params.is_object()) return out;
    auto it = params.find(name);
    if (it == params.end() || !it->is_array()) return out;
    // Entries that are not strings are skipped, so the result can be shorter than the array.
    for (const auto& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// The request object id of the params' `type` (help, ticket or hint).
std::string objectId(const json& params) {
    const std::string type = textOr(params, "type", "");
    const auto& ids = settings().requestObjectIds;
    auto it = ids.find(type);
    return it == ids.end() ? std::string() : it->second;
}

}  // namespace

FacebookManager& FacebookManager::get() {
    // The plug-in is chosen here once and kept until reset(); the next get() then chooses anew.
    // References from before a reset() must not be used after it.
    if (!slot()) slot().reset(new FacebookManager(choosePlugin()));
    return *slot();
}

void FacebookManager::reset() {
    slot().reset();
}

FacebookManager::FacebookManager(std::shared_ptr<LegacySocialPlugin> plugin)
    : showToast([](const std::string& text) { Toast::show(text); }), plugin_(std::move(plugin)) {}

// Clearing the flag matters even though the listeners hold it weakly: logout() keeps a strong copy
// while it runs, so a weak pointer may still lock after the manager is gone.
FacebookManager::~FacebookManager() {
    *alive_ = false;
}

bool FacebookManager::sessionValid() const {
    return platformHasSdk() && plugin_ == legacySocialPlugin();
}

void FacebookManager::login(LoginCallbacks callbacks) {
    login_ = std::move(callbacks);
    auto token = savedToken();
    std::optional<std::vector<std::string>> asked;
    // Without a saved token the permissions are sent and the token is left out; with one it is the
    // other way round.
    if (!token) asked.emplace(permissions.begin(), permissions.end());
    say(token ? "login with the saved token" : "login asking for permissions");
    // Set before the call, so that a handler run from within it already sees the plug-in as
    // listening.
    listening_ = true;
    plugin_->login(
        settings().appId,
        [alive = std::weak_ptr<bool>(alive_), this](const LegacySocialEvent& e) {
            auto flag = alive.lock();
            if (flag && *flag) onEvent(e);
        },
        asked, token, sessionSeconds);
}

void FacebookManager::logout(std::function<void()> callback) {
    // A token that cannot be removed is logged, and the log-out still goes on.
    if (auto removed = engine::CredentialStore::remove(tokenName); !removed)
        say("cannot remove the saved token: " + removed.error());
    logout_ = callback ? std::move(callback) : [] {};
    say("logout");
    // The plug-in may report the log-out during the call, and the caller's callback may then
    // reset() the manager. This copy of the flag outlives it, so the check below can return before
    // a member is touched.
    auto alive = alive_;
    plugin_->logout();
    if (!*alive) return;
    // Without a log-in the plug-in has nobody to confirm to.
    if (!listening_)
        if (auto done = std::exchange(logout_, {})) done();
}

void FacebookManager::onEvent(const LegacySocialEvent& e) {
    if (e.type == "session") {
        say("session " + e.phase);
        if (e.phase == "login") {
            // The token is saved before success runs, so a handler that logs in again already
            // finds it. An event without a token leaves the saved one in place.
            if (e.token && !e.token->empty())
                if (auto saved = engine::CredentialStore::set(tokenName, *e.token); !saved)
                    say("cannot save the token: " + saved.error());
            // Runs a copy, since the handler may call login() and replace login_ while it is
            // running; the original stays for later log-ins.
            if (auto success = login_.success) success();
        } else if (e.phase == "loginFailed" || e.phase == "loginCancelled") {
            if (auto fail = login_.fail) fail();
        } else if (e.phase == "logout") {
            if (auto done = std::exchange(logout_, {})) done();
        }
        return;
    }
    if (e.type == "dialog") {
        // Emptied before the call, so the handler can open another dialog without its new callback
        // being lost, and a second event does not run the old one again.
        if (auto done = std::exchange(dialog_, {})) done(e.response, e.didComplete, e.isError);
        return;
    }
    if (e.type == "request") route(e);
}

void FacebookManager::route(const LegacySocialEvent& e) {
    auto it = pending_.find(e.tag);
    if (it == pending_.end()) {
        say("a reply to no pending request");
        return;
    }
    // Moved out and erased before it runs, so the callback may send a new request under the same
    // tag. Nothing of the manager is used after the call, so it may even reset() the manager.
    RequestCallback callback = std::move(it->second);
    pending_.erase(it);
    if (!callback) return;

    Reply reply;
    auto decoded = engine::Json::parse(e.response);
    // A reply that decodes to an object with an "error" member is a failure even when the plug-in
    // does not flag one; the whole object becomes errorMessage. Text that does not decode is
    // passed on as a string.
    const bool hasError = decoded && decoded->is_object() && decoded->contains("error");
    if (decoded && !hasError && !e.isError) {
        reply.success = true;
        reply.result = *decoded;
    } else {
        say("request " + e.tag + " failed");
        reply.errorMessage = decoded ? *decoded : json(e.response);
    }
    callback(reply, e.tag);
}

void FacebookManager::request(const std::string& tag, const std::string& path, const json& argument,
                              RequestCallback callback) {
    // Registered before sending, so that a reply arriving during the call finds its callback.
    pending_[tag] = std::move(callback);
    say("request " + tag);
    plugin_->request(path, "GET", argument, tag);
}

void FacebookManager::getMyInfo(RequestCallback callback) {
    request("graphApi", "me", "graphApi", std::move(callback));
}

// The variants 2 to 5 share the tag "requestId", so starting one while another waits takes over
// its place. They differ in how the fields travel: in the path here, in the argument for 3 and 4,
// in an encoded path for 5.
void FacebookManager::getMyInfo2(RequestCallback callback) {
    request("requestId", "me?fields=id,name,email", "requestId", std::move(callback));
}

void FacebookManager::getMyInfo3(RequestCallback callback) {
    request("requestId", "me", {{"fields", {"id", "name", "email"}}}, std::move(callback));
}

void FacebookManager::getMyInfo4(RequestCallback callback) {
    request("requestId", "me", json::array({"id", "name", "email"}), std::move(callback));
}

void FacebookManager::getMyInfo5(RequestCallback callback) {
    request("requestId", utils::url_encode("me?fields=id,name,email").value_or(""), "requestId",
            std::move(callback));
}

void FacebookManager::getFriendList(RequestCallback callback) {
    request("requestFriends", "me/friends", "requestFriends", std::move(callback));
}

void FacebookManager::getInvitableFriendList(RequestCallback callback) {
    request("requestInvitableFriends", "me/invitable_friends", "requestInvitableFriends",
            std::move(callback));
}

void FacebookManager::getAllApprequests(RequestCallback callback) {
    request("getAllApprequests", "me/apprequests", "getAllApprequests", std::move(callback));
}

void FacebookManager::deleteApprequest(const std::string& id, RequestCallback callback) {
    // The id is part of the tag, so deletions of several requests can wait at the same time: id
    // "12" waits under "deleteApprequest12".
    const std::string tag = "deleteApprequest" + id;
    // The id is the request's whole path.
    if (!engine::isSafeId(id)) {
        say("refusing the app request id \"" + id + "\"");
        if (callback)
            engine::postToMainLoop([callback = std::move(callback), tag] {
                callback({.errorMessage = "not an app request id"}, tag);
            });
        return;
    }
    pending_[tag] = std::move(callback);
    say("request " + tag);
    plugin_->request(id, "DELETE", tag, tag);
}

void FacebookManager::postToMyWall(const json& params, RequestCallback callback) {
    static const std::string tag = "postToMyWall";
    const std::string link = textOr(params, "link", settings().defaultLink);
    json post = pick(params, {"name", "caption", "description"});
    post["link"] = link;
    // Sent as encoded text inside the post, not as a nested object, and with the same link as the
    // post itself.
    post["actions"] = engine::Json::encode({{"link", link}, {"name", "Play now"}});
    post["picture"] = textOr(params, "picture", settings().defaultPicture);
    // Wraps the caller's callback so that the indicator goes away on success and failure alike.
    // showToast belongs to the manager and is read only while the flag says it lives; the caller's
    // callback is held by the closure itself.
    pending_[tag] = [alive = std::weak_ptr<bool>(alive_), this, callback = std::move(callback)](
                        const Reply& reply, const std::string& replyTag) {
        OnlineDialogs::hideIndicator();
        auto flag = alive.lock();
        if (reply.success && flag && *flag && showToast) showToast(postedToast);
        if (callback) callback(reply, replyTag);
    };
    OnlineDialogs::showIndicator("");
    say("request " + tag);
    plugin_->request("me/feed", "POST", post, tag);
}

void FacebookManager::dialog(const std::string& action, const json& options,
                             DialogCallback callback) {
    // Dialog events are not matched by a tag, so opening a second dialog before the first has
    // answered drops the first callback.
    dialog_ = std::move(callback);
    plugin_->showDialog(action, options);
}

void FacebookManager::postToWall(const json& params, DialogCallback callback) {
    json options = pick(params, {"to", "caption", "name", "description"});
    options["picture"] = textOr(params, "picture", settings().defaultPicture);
    // The link comes from the settings here, whatever the caller passes; postToMyWall does accept
    // the caller's link.
    options["link"] = settings().defaultLink;
    dialog("feed", options, std::move(callback));
}

void FacebookManager::requestHelp(const json& params, DialogCallback callback) {
    // A "to" in the params is not copied, so the request names no receiver; sendHelp fills it from
    // friendList.
    json options = pick(params, {"title", "message", "data"});
    options["action_type"] = "askfor";
    options["object_id"] = objectId(params);
    dialog("apprequests", options, std::move(callback));
}

void FacebookManager::sendHelp(const json& params, DialogCallback callback) {
    json options = pick(params, {"title", "message", "data"});
    options["to"] = joined(textList(params, "friendList"));
    options["action_type"] = "send";
    options["object_id"] = objectId(params);
    dialog("apprequests", options, std::move(callback));
}

void FacebookManager::invitePlay(const std::vector<std::string>& ids, DialogCallback callback) {
    dialog("apprequests",
           {{"title", "Invite your friends"},
            {"to", joined(ids)},
            {"message", settings().invitationText},
            {"data", engine::Json::encode({{"type", "invite"}})}},
           std::move(callback));
}

// Tags come in the map's sorted order and include requests that were sent with an empty callback.
std::vector<std::string> FacebookManager::pendingTags() const {
    std::vector<std::string> tags;
    for (const auto& [tag, callback] : pending_)
        tags.push_back(tag);
    return tags;
}

}  // namespace zirvo
