/*
 * Passes sign-in, graph requests and dialogs to a SocialSdk and leads its events back to the
 * waiting callbacks. Login, logout and dialogs have one callback slot each, so a second call
 * replaces the first one's callback, while requests wait in pending_ under a growing id that their
 * reply must carry. Callbacks are taken out of the members before they run, so they can start the
 * next call themselves.
 */
#include "online/FacebookV4Manager.h"

#include <algorithm>

#include "ZirvoUtils/utils.h"
#include "engine/system/Json.h"
#include "engine/system/System.h"
#include "frame/Application.h"
#include "online/OnlineSettings.h"
#include "online/SimulatedSocialSdk.h"

using nlohmann::json;

namespace {

std::unique_ptr<FacebookV4Manager>& slot() {
    static std::unique_ptr<FacebookV4Manager> m;
    return m;
}

// The simulated SDK is used both when the system lacks the capability and when it has it but no
// plug-in is installed; only the second case is logged.
std::shared_ptr<SocialSdk> chooseSdk() {
    if (engine::System::get().has(engine::Capability::SocialSdk)) {
        if (auto plugin = socialSdkPlugin()) return plugin;
        zirvo::print("FacebookV4Manager: the system has a social SDK but no plug-in is built in");
    }
    return std::make_shared<SimulatedSocialSdk>();
}

void print(const std::string& line) {
    zirvo::print("FacebookV4Manager: " + line);
}

}  // namespace

FacebookV4Manager& FacebookV4Manager::get() {
    if (!slot()) slot().reset(new FacebookV4Manager(chooseSdk()));
    return *slot();
}

void FacebookV4Manager::reset() {
    slot().reset();
}

FacebookV4Manager::FacebookV4Manager(std::shared_ptr<SocialSdk> sdk) : sdk_(std::move(sdk)) {
    sdk_->setListener([this](const SocialEvent& e) { onEvent(e); });
    // The simulated network's ids are made up: their pictures are the
    // development data's, never the real host's.
    if (dynamic_cast<SimulatedSocialSdk*>(sdk_.get()))
        Application::setSocialPictures(Application::SocialPictures{
            OnlineSettings::get().developmentDataBase() + simulatedPictureFolder, ""});
    else
        Application::setSocialPictures(std::nullopt);
}

FacebookV4Manager::~FacebookV4Manager() {
    // The listener holds a bare this, and the SDK is shared and may outlive the manager, so it has
    // to be detached here.
    sdk_->setListener(nullptr);
}

void FacebookV4Manager::login(LoginCallbacks callbacks) {
    login_ = std::move(callbacks);
    if (!sdk_->isActive()) {
        // Nobody would ever answer: the caller hears of the failure now.
        print("login while the SDK has not started");
        // The exchange empties login_ before fail runs; a login() started from inside fail then
        // keeps its own callbacks.
        if (auto fail = std::exchange(login_, {}).fail) fail();
        return;
    }
    // With a token at hand, success is called inside this call and no session event is needed.
    if (auto token = sdk_->currentAccessToken()) {
        print("login with the current access token");
        if (auto success = std::exchange(login_, {}).success) success(LoginResult{token});
        return;
    }
    print("login");
    // The answer arrives later through onEvent() as a "session" event, which finds the callbacks
    // in login_.
    sdk_->login({permissions.begin(), permissions.end()});
}

void FacebookV4Manager::request(const char* tag, const char* path, GraphCallback callback) {
    const std::uint64_t id = ++nextId_;
    // Queued before the SDK is asked, because an SDK that replies inside the call would otherwise
    // find no pending entry and its reply would be dropped.
    pending_.push_back({id, tag, std::move(callback)});
    print(std::string("request ") + path);
    sdk_->request(id, path, "GET");
}

void FacebookV4Manager::getMyInfo(GraphCallback callback) {
    request(requestMe, "me", std::move(callback));
}

void FacebookV4Manager::getFriendList(GraphCallback callback) {
    request(requestFriends, "me/friends", std::move(callback));
}

void FacebookV4Manager::getInvitableFriendList(GraphCallback callback) {
    request(requestInvitableFriends, "me/invitable_friends", std::move(callback));
}

void FacebookV4Manager::postToMyWall(const ShareLink& link, DialogCallback callback) {
    // Shared with invitePlay(): opening a second dialog before the first has answered discards the
    // first callback.
    dialog_ = std::move(callback);
    sdk_->showDialog(
        "link", {{"title", link.title}, {"link", link.link}, {"description", link.description}});
}

void FacebookV4Manager::invitePlay(DialogCallback callback) {
    dialog_ = std::move(callback);
    sdk_->showDialog("requests", {{"title", "Invite your friends"},
                                  {"filter", "APP_NON_USERS"},
                                  {"message", OnlineSettings::get().invitationText}});
}

std::optional<std::string> FacebookV4Manager::getCurrentAccessToken() const {
    return sdk_->currentAccessToken();
}

void FacebookV4Manager::logout(std::function<void()> callback) {
    // Stored before the SDK is called, so a logout event raised inside that call still finds it.
    logout_ = std::move(callback);
    print("logout");
    sdk_->logout();
}

std::vector<std::string> FacebookV4Manager::pendingTags() const {
    std::vector<std::string> tags;
    for (const auto& p : pending_)
        tags.push_back(p.tag);
    return tags;
}

void FacebookV4Manager::onEvent(const SocialEvent& event) {
    if (event.type == "session") {
        print("session " + event.phase);
        if (event.phase == "login") {
            if (auto success = std::exchange(login_, {}).success) success(LoginResult{event.token});
        } else if (event.phase == "loginFailed" || event.phase == "loginCancelled") {
            // Failure and cancelling look the same to the caller. A phase matching none of these
            // branches is only logged and leaves the callbacks waiting.
            if (auto fail = std::exchange(login_, {}).fail) fail();
        } else if (event.phase == "logout") {
            if (auto done = std::exchange(logout_, {})) done();
        }
        return;
    }
    if (event.type == "dialog") {
        // The first dialog event uses up the callback, whatever its outcome, and the event is
        // passed on whole for the caller to judge.
        if (auto done = std::exchange(dialog_, {})) done(event);
        return;
    }
    if (event.type != "request") return;

    // Matched by id, not by tag, since two requests of the same kind can be pending together.
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.id == event.requestId; });
    if (it == pending_.end()) {
        print("a reply to no pending request");
        return;
    }
    // Moved out and erased before the callback runs: the callback may send another request, and
    // that push_back could invalidate the iterator.
    Pending p = std::move(*it);
    pending_.erase(it);
    if (!p.callback) return;

    GraphReply reply;
    auto decoded = engine::Json::parse(event.response);
    // A body of {"data": []} is usable; a bare array, broken JSON or an object with an "error" key
    // is not, even when the event itself reports no error.
    const bool usable = decoded && decoded->is_object() && !decoded->contains("error");
    if (!usable) {
        // An error reply still ends the request, so its caller is not left
        // waiting.
        print("request " + p.tag + " failed");
        // The caller gets the parsed body where there is one, else the raw text as a JSON string.
        reply.errorMessage = decoded ? *decoded : json(event.response);
    } else if (event.isError) {
        // A well-formed body does not outweigh the event's own error flag; it is handed over as
        // the error message.
        reply.errorMessage = *decoded;
    } else {
        reply.success = true;
        reply.result = *decoded;
    }
    p.callback(reply);
}
