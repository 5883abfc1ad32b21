/*
 * Sends JSON requests to the hosted backend and the push service and hands each reply on as error
 * flag, status and body text. The named calls build a small body and go through callFunction(),
 * which adds the base address and path, then sendRequest(), which adds the key headers, then
 * send(), which passes it all to the network. User id, session token and balance come from the
 * shared Application object, addresses and keys from OlderBackendSettings. Calls that lack an id
 * or address end early in refuse(), answer() or a log line.
 */
#include "auxiliary/ParseCloud.h"

#include <limits>
#include <optional>
#include <utility>

#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "auxiliary/OlderBackendSettings.h"
#include "engine/core/MainQueue.h"
#include "engine/system/Json.h"
#include "engine/system/NativeServices.h"
#include "engine/system/SafePath.h"
#include "frame/Application.h"
#include "online/CloudBackend.h"

using nlohmann::json;
using Listener = ParseCloud::Listener;
using Reply = ParseCloud::Reply;

namespace {

void print(const std::string& line) {
    zirvo::print("ParseCloud: " + line);
}

// The paths appended later start with a slash, so "host//" must become "host" to avoid a doubled
// one. An address made of slashes alone ends up empty and counts as not set.
std::string withoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

// Nothing is sent; the listener still hears an error, on the main loop.
engine::RequestId refuse(const std::string& why, Listener listener) {
    print(why);
    // Posted rather than called directly, so the listener never runs before the caller has the
    // returned handle. A default Reply already says error with status 0.
    if (listener) engine::postToMainLoop([listener = std::move(listener)] { listener(Reply{}); });
    return 0;
}

engine::Headers backendHeaders() {
    const auto& s = OlderBackendSettings::get().parse;
    return {{"X-Parse-Application-Id", s.applicationId},
            {"X-Parse-REST-API-Key", s.restApiKey},
            {"Content-Type", "application/json"}};
}

// The last step before the network, for both services. It adds no headers of its own, so the
// caller must supply the whole set, keys included.
engine::RequestId send(std::string url, std::string method, engine::Headers headers,
                       const json& body, Listener listener) {
    engine::Request request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = engine::Json::encode(body);
    return engine::Network::get().request(
        std::move(request), [listener = std::move(listener)](const engine::Response& r) {
            // An empty listener is allowed here, which lets the last-login calls pass {} to ignore
            // the reply.
            if (listener) listener(Reply{!r.ok(), r.status, r.body});
        });
}

std::string backendAddress() {
    return withoutTrailingSlash(OlderBackendSettings::get().parse.restAddress);
}

engine::RequestId callFunction(const std::string& name, const json& body, Listener listener) {
    const std::string base = backendAddress();
    // Checked before the path is added: once joined, the address would no longer be empty and
    // sendRequest() could not catch it.
    if (base.empty()) return refuse("no backend address, " + name + " not sent", listener);
    return ParseCloud::sendRequest(base + ParseCloud::functionsPath + name, "POST",
                                   std::move(listener), body);
}

std::optional<std::string> currentUserId() {
    // Both levels are optional: there may be no user at all, or a user without an id. Callers
    // treat the two alike.
    const auto& info = Application::get().userInfo;
    if (!info || !info->userId) return std::nullopt;
    return info->userId;
}

std::optional<std::string> deviceId() {
    return zirvo::device().getDeviceId();
}

// A cloud function's answer: `result` of the reply's JSON object.
std::optional<json> resultOf(const Reply& r) {
    // Every step that doesn't fit, from an error reply through bad JSON to a missing member, gives
    // nullopt. Callers still have to check the type of the value they get.
    if (r.isError) return std::nullopt;
    auto decoded = engine::Json::parse(r.response);
    if (!decoded || !decoded->is_object()) return std::nullopt;
    auto result = decoded->find("result");
    if (result == decoded->end()) return std::nullopt;
    return std::move(*result);
}

std::int64_t clampedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed: the maximum plus 1 stays at the maximum, the minimum plus -1 at the
    // minimum.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// The outcome on the main loop; a failure without a callback is shown.
void answer(ParseCloud::Callback callback, bool success, const char* failureText) {
    // failureText is captured as a bare pointer and read later on the main loop, so it must point
    // to storage that lasts, such as the static literals passed by updateZirvo() and
    // updateScore().
    engine::postToMainLoop([callback = std::move(callback), success, failureText] {
        if (callback) {
            callback({success});
        } else if (!success) {
            engine::NativeServices::get().showAlert("Error", failureText, {"OK"}, {});
        }
    });
}

}  // namespace

engine::RequestId ParseCloud::sendRequest(const std::string& address, const std::string& method,
                                          Listener listener, const json& body, bool useMasterKey) {
    if (address.empty()) return refuse("no address, " + method + " not sent", std::move(listener));
    engine::Headers headers = backendHeaders();
    // Added only on request, so ordinary function calls go out without the master key.
    if (useMasterKey) headers["X-Parse-Master-Key"] = OlderBackendSettings::get().parse.masterKey;
    return send(address, method, std::move(headers), body, std::move(listener));
}

// Works in two stages: the sum is applied to memory and file at once, then the amount, not the new
// balance, is sent. With 100 held and an amount of 50, the player sees 150 immediately; a reply of
// 170 then replaces it in memory.
void ParseCloud::updateZirvo(std::int64_t amount, Callback callback) {
    static constexpr const char* failure = "Update zirvo failed: Network error!";
    auto& app = Application::get();
    if (!app.userInfo) {
        print("updateZirvo without a user");
        answer(std::move(callback), false, failure);
        return;
    }
    auto& info = *app.userInfo;
    // A balance not yet known counts as 0, and the clamp keeps a huge amount from wrapping round
    // to the opposite sign.
    const std::int64_t balance = clampedSum(info.zirvo.value_or(0), amount);
    info.zirvo = balance;
    if (info.loginType == "guest") {
        zirvo::utils::saveData({{"displayName", "Guest"}, {"zirvo", balance}}, offlineMemberFile,
                               false);
        // Goes around answer(), which would show the failure alert to a guest when no callback is
        // given.
        if (callback) engine::postToMainLoop([callback] { callback({false}); });
        return;
    }
    // Saved before the id check and the request, so the change is kept on disk even when nothing
    // can be sent.
    zirvo::utils::saveData({{"zirvo", balance}}, userDataFile, false);
    auto userId = currentUserId();
    if (!userId) {
        print("updateZirvo without a user id");
        answer(std::move(callback), false, failure);
        return;
    }
    callFunction(
        "updateZirvo", {{"objectId", *userId}, {"amount", amount}},
        [callback = std::move(callback)](const Reply& r) mutable {
            // The local change stays whatever the backend says.
            const std::optional<std::int64_t> remote = balanceIn(r);
            if (remote) {
                // The user is looked up afresh because the record may have gone while the request
                // was under way; a reference held since the call could dangle.
                if (auto& info = Application::get().userInfo) info->zirvo = *remote;
            } else {
                print(r.isError ? "updateZirvo failed" : "updateZirvo: no balance in reply");
            }
            // A 2xx reply without a readable balance also counts as failure here, unlike in
            // updateScore(), which looks only at the error flag.
            answer(std::move(callback), remote.has_value(), failure);
        });
}

// Keeps nothing locally: without a user id the score is reported as failed and not queued for
// later.
void ParseCloud::updateScore(const std::string& songId, int difficulty, std::int64_t score,
                             Callback callback) {
    static constexpr const char* failure = "Update score failed: Network error!";
    auto userId = currentUserId();
    if (!userId) {
        print("updateScore without a user id");
        answer(std::move(callback), false, failure);
        return;
    }
    callFunction(
        "updateScore",
        {{"userId", *userId}, {"songId", songId}, {"difficult", difficulty}, {"score", score}},
        [callback = std::move(callback)](const Reply& r) mutable {
            answer(std::move(callback), !r.isError, failure);
        });
}

// Like the other plain forwarding calls, returns the request's handle, or 0 when callFunction()
// refused for want of an address.
engine::RequestId ParseCloud::queryFacebookId(const std::string& socialId, Listener listener) {
    return callFunction("queryFacebookId", {{"fbId", socialId}}, std::move(listener));
}

engine::RequestId ParseCloud::getSongList(Listener listener) {
    // One member whose name and value are both empty, as the function expects.
    return callFunction("getSongListV2", json::object({{"", ""}}), std::move(listener));
}

engine::RequestId ParseCloud::updatePlayCount(const std::string& songId, Listener listener) {
    return callFunction("updatePlayCount", {{"songId", songId}}, std::move(listener));
}

engine::RequestId ParseCloud::getScores(const std::string& songId, int difficulty,
                                        Listener listener) {
    return callFunction("getScores", {{"songId", songId}, {"difficult", difficulty}},
                        std::move(listener));
}

engine::RequestId ParseCloud::getFriendScore(const json& body, Listener listener) {
    return callFunction("getFriendScore", body, std::move(listener));
}

engine::RequestId ParseCloud::unlinkFacebook(const std::string& objectId, Listener listener) {
    return callFunction("unlinkFb", {{"objectId", objectId}}, std::move(listener));
}

engine::RequestId ParseCloud::addSongToUser(const std::string& userId, const std::string& songId,
                                            Listener listener) {
    return callFunction("addSongToUser", {{"userId", userId}, {"songId", songId}},
                        std::move(listener));
}

engine::RequestId ParseCloud::getSongsOfUser(const std::string& userId, Listener listener) {
    return callFunction("getSongsOfUser", {{"userId", userId}}, std::move(listener));
}

engine::RequestId ParseCloud::addSongsToUser(const json& body, Listener listener) {
    return callFunction("addSongsToUser", body, std::move(listener));
}

engine::RequestId ParseCloud::getLastLogin(Listener listener) {
    auto device = deviceId();
    // Refused through the listener, so the caller gets its answer by the same route as a failed
    // request.
    if (!device) return refuse("getLastLogin without a device id", std::move(listener));
    return callFunction("getLastLogin", {{"deviceId", *device}}, std::move(listener));
}

engine::RequestId ParseCloud::getScore(const std::string& songId, int difficulty,
                                       Listener listener) {
    auto userId = currentUserId();
    if (!userId) return refuse("getScore without a user id", std::move(listener));
    return callFunction("getScore",
                        {{"userId", *userId}, {"songId", songId}, {"difficult", difficulty}},
                        std::move(listener));
}

void ParseCloud::updateLastLogin() {
    auto userId = currentUserId();
    auto device = deviceId();
    // With no listener to inform, a missing id leaves only the log line.
    if (!userId || !device) {
        print("updateLastLogin without a user id or a device id");
        return;
    }
    callFunction("updateLastLogin", {{"userId", *userId}, {"deviceId", *device}}, {});
}

void ParseCloud::deleteLastLogin() {
    auto device = deviceId();
    if (!device) {
        print("deleteLastLogin without a device id");
        return;
    }
    callFunction("deleteLastLogin", {{"deviceId", *device}}, {});
}

// Writes straight to the user object instead of calling a cloud function. The checks run from the
// argument to the user id to the address, and the first that fails decides the logged reason.
engine::RequestId ParseCloud::linkUser(const json& user, Listener listener) {
    if (!user.is_object() || !user.contains("authData"))
        return refuse("linkUser without authData, nothing sent", std::move(listener));
    auto userId = currentUserId();
    // The id becomes part of the path.
    if (!userId || !engine::isSafeId(*userId))
        return refuse("linkUser without a plain user id", std::move(listener));
    const std::string base = backendAddress();
    if (base.empty()) return refuse("no backend address, linkUser not sent", std::move(listener));
    // Builds the headers here and calls send() directly, since sendRequest() has no parameter for
    // the session token. Without a token the request still goes out, just lacking that header.
    engine::Headers headers = backendHeaders();
    if (const auto& token = Application::get().sessionToken)
        headers["X-Parse-Session-Token"] = *token;
    return send(base + usersPath + *userId, "PUT", std::move(headers), user, std::move(listener));
}

engine::RequestId ParseCloud::updateUser(const std::string& userId, const json& body,
                                         Listener listener) {
    // Checked first because sendRequest() would otherwise send an empty master key header.
    if (OlderBackendSettings::get().parse.masterKey.empty())
        return refuse("updateUser without a master key, nothing sent", std::move(listener));
    // The id is pasted into the path as it stands, so one that isn't plain could change which
    // address is written to.
    if (!engine::isSafeId(userId))
        return refuse("updateUser without a plain user id", std::move(listener));
    const std::string base = backendAddress();
    if (base.empty()) return refuse("no backend address, updateUser not sent", std::move(listener));
    return sendRequest(base + usersPath + userId, "PUT", std::move(listener), body, true);
}

// Uses the push service's own address and key, so it calls send() directly and the backend's key
// headers stay out of the request.
void ParseCloud::pushOneSignal() {
    const auto& settings = OlderBackendSettings::get();
    const auto& push = settings.push;
    const std::string base = withoutTrailingSlash(push.restAddress);
    if (base.empty()) {
        print("pushOneSignal: no push service address, nothing sent");
        return;
    }
    if (push.segments.empty()) {
        print("pushOneSignal: no segments to send to, nothing sent");
        return;
    }
    const json body = {{"app_id", settings.pushApplicationId()},
                       {"included_segments", push.segments},
                       {"headings", {{"en", "My Title"}}},
                       {"contents", {{"en", "My Message"}}},
                       {"isAndroid", true},
                       {"isIos", true},
                       {"data", {{"key1", "value1"}, {"key2", "value2"}}}};
    // Logs the body alone; the key travels in the Authorization header set below and stays out of
    // this line.
    print("pushOneSignal: " + engine::Json::encode(body));
    send(base + notificationsPath, "POST",
         {{"Content-Type", "application/json"}, {"Authorization", "Basic " + push.restKey}}, body,
         [](const Reply& r) {
             print("pushOneSignal reply " + std::to_string(r.status) + ": " + r.response);
         });
}

void ParseCloud::addToTranslateCommunity(
    const Localizer::TranslationRecord& record,
    std::function<void(const Localizer::TranslationReply&)> callback) {
    const json body = {{"userLang", record.userLang},
                       {"stringValue", record.stringValue},
                       {"keyName", record.keyName},
                       {"valueText", record.valueText},
                       {"email", record.email}};
    callFunction("addToTranslateCommunity", body,
                 [callback = std::move(callback), key = record.keyName](const Reply& r) {
                     Localizer::TranslationReply reply;
                     // Needs no separate error branch: translatedIn() gives false for an error
                     // reply, so the callback runs on failure as well.
                     reply.valueTranslated = translatedIn(r);
                     if (r.isError) print("addToTranslateCommunity failed for " + key);
                     if (callback) callback(reply);
                 });
}

Localizer::TranslationUpload ParseCloud::translationUpload() {
    // Captures nothing, so the returned function can be stored and called at any time.
    return [](const Localizer::TranslationRecord& record,
              std::function<void(const Localizer::TranslationReply&)> callback) {
        addToTranslateCommunity(record, std::move(callback));
    };
}

std::optional<std::int64_t> ParseCloud::balanceIn(const Reply& reply) {
    auto result = resultOf(reply);
    // The result may be any JSON value, and looking up a name is meaningful only in an object: a
    // bare number as result gives nullopt, not a balance.
    if (!result || !result->is_object()) return std::nullopt;
    auto zirvo = result->find("zirvo");
    if (zirvo == result->end()) return std::nullopt;
    return wholeNumber(*zirvo);
}

bool ParseCloud::translatedIn(const Reply& reply) {
    auto result = resultOf(reply);
    if (!result || !result->is_object()) return false;
    auto flag = result->find("valueTranslated");
    // The type is tested before get<bool>(), which throws on anything but a boolean; the text
    // "true" therefore counts as false.
    return flag != result->end() && flag->is_boolean() && flag->get<bool>();
}
