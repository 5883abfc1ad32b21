/*
 * Picks a branch by operation name, fills one BackendReply, mostly from DebugData, and hands it to
 * the callback before call() returns. Sign-ins that succeed also store their user in current_,
 * which getUserInfoById compares with the id asked for, so a sign-in has to come first. Names
 * without a branch go to the absent backend and get no answer.
 */
#include "online/DevBackend.h"

#include "ZirvoUtils/utils.h"
#include "frame/Application.h"
#include "online/DebugData.h"

using nlohmann::json;
namespace op = backendop;

namespace {

// Prefers firebaseId and falls back to uid, since the linked users carry only a uid; a user with
// neither gives "".
std::string idOf(const BackendUser& u) {
    return u.firebaseId.value_or(u.uid.value_or(""));
}

}  // namespace

void DevBackend::call(const std::string& operation, const json& argument,
                      BackendCallback callback) {
    const DebugData& data = DebugData::get();
    auto answer = [&callback](BackendReply reply) {
        if (callback) callback(reply);
    };
    BackendReply reply;

    if (operation == op::authFirebaseAnonymously) {
        current_ = data.anonymousUser;
        reply.firebaseId = data.anonymousUser.firebaseId;
    } else if (operation == op::loginGoogle) {
        // find() is only called on an object. The link must be a real boolean true: the text
        // "true" or the number 1 leads to the plain sign-in below.
        auto link = argument.is_object() ? argument.find("linkWithAnonymous") : argument.end();
        if (argument.is_object() && link != argument.end() && link->is_boolean() &&
            link->get<bool>()) {
            // The link is turned down without isError; the caller learns it from
            // successAuthFirebase. current_ keeps the user it had.
            reply.result = {{"successAuthFirebase", false}, {"linkedUser", data.linkedGoogleUser}};
        } else {
            current_ = data.googleUser;
            reply.result = data.googleUser;
            reply.result["successAuthFirebase"] = true;
        }
    } else if (operation == op::authFirebaseWithFacebook) {
        current_ = data.facebookUser;
        reply.firebaseId = data.facebookUser.firebaseId;
    } else if (operation == op::linkAnonymousWithFacebook) {
        // Linking ends in an error that names the account's existing owner, and current_ stays
        // unchanged.
        reply.isError = true;
        reply.linkedUser = data.linkedFacebookUser;
    } else if (operation == op::getUserInfoById) {
        const std::string asked = argument.is_string() ? argument.get<std::string>() : "";
        const std::string mine = current_ ? idOf(*current_) : "";
        zirvo::print("DevBackend: getUserInfoById " + asked + ", current test user " + mine);
        // A request for another user than the signed-in one is an error, so
        // that the caller is never left waiting.
        if (!current_ || asked != mine)
            reply.isError = true;
        else
            reply.result = {{"user", *current_}};
    } else if (operation == op::updateZirvo) {
        // Read from the Application at each call, so it follows spending that the balances in
        // DebugData, fixed when built, do not show.
        reply.zirvo = Application::get().getUserZirvo();
    } else if (operation == op::getSongList) {
        reply.result = data.songData;
    } else if (operation == op::getFileURLByPath) {
        const std::string path = argument.is_string() ? argument.get<std::string>() : "";
        // Starts as an error and is replaced by a fresh reply on the first match. A match with no
        // address therefore succeeds without a url.
        reply.isError = true;
        for (const auto& song : data.songData) {
            if (song.filePath && *song.filePath == path) {
                reply = BackendReply{};
                if (song.fileURL) reply.url = song.fileURL;
                break;
            }
            if (song.coverPath && *song.coverPath == path) {
                reply = BackendReply{};
                if (song.coverURL) reply.url = song.coverURL;
                break;
            }
        }
    } else if (operation == op::getFriendInfo) {
        reply.result = {{"user", data.friendUser},
                        {"records", json::array({json(data.friendRecord)})}};
    } else if (operation == op::getSongRecords) {
        reply.result = data.songRecords;
    } else if (operation == op::getCategoryList) {
        reply.result = data.categoryList;
    } else if (operation == op::getLastUserForDevice) {
        reply.result = data.linkedFacebookUser;
    } else {
        // The callback is withheld and the return skips answer(), so callers of these operations
        // must not wait for a reply.
        CloudBackend::absent()->call(operation, argument, nullptr);
        return;
    }
    answer(std::move(reply));
}
