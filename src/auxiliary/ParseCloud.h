#pragma once
// The REST client of the older hosted backend, which the cloud backend bridge
// has since replaced: calls of named cloud functions ("/1/functions/<name>")
// and writes of user objects ("/1/users/<id>"), plus one test notification
// through the push service's REST interface and the translation upload of
// the localizer's import tool. Nothing on the game's own road calls it.
//
// Addresses, ids and keys are settings (OlderBackendSettings): with no
// address nothing is sent and the answer is an error. Keys and tokens go only
// in their headers, never in the log. Every answer arrives on the main loop,
// also one refused before anything is sent.
//
// Only a complete 2xx reply counts as success (isError false); `status` is
// the HTTP status (0 when there was none).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/net/Network.h"
#include "frame/Localizer.h"

class ParseCloud {
  public:
    static constexpr const char* functionsPath = "/1/functions/";
    static constexpr const char* usersPath = "/1/users/";
    static constexpr const char* notificationsPath = "/api/v1/notifications";
    static constexpr const char* offlineMemberFile = "offlineMember";
    static constexpr const char* userDataFile = "userData";

    struct Reply {
        bool isError = true;
        long status = 0;
        std::string response;  // the body text
    };
    using Listener = std::function<void(const Reply&)>;
    struct Outcome {
        bool success = false;
    };
    using Callback = std::function<void(const Outcome&)>;

    // A request with the application id and REST key headers (and the master
    // key when asked), the body as JSON text. The handle is 0 when nothing
    // was sent.
    static engine::RequestId sendRequest(const std::string& address, const std::string& method,
                                         Listener listener, const nlohmann::json& body,
                                         bool useMasterKey = false);

    // Adds the amount to the local balance and saves it ("offlineMember" for
    // a guest, "userData" otherwise); for a player with an account the
    // backend's balance then replaces it. A guest's callback hears false and
    // nothing is sent. Without a callback a failure shows an alert.
    static void updateZirvo(std::int64_t amount, Callback callback = {});
    static void updateScore(const std::string& songId, int difficulty, std::int64_t score,
                            Callback callback = {});

    // Cloud functions whose reply goes to the listener as it came.
    static engine::RequestId queryFacebookId(const std::string& socialId, Listener listener);
    static engine::RequestId getSongList(Listener listener);
    static engine::RequestId updatePlayCount(const std::string& songId, Listener listener);
    static engine::RequestId getScores(const std::string& songId, int difficulty,
                                       Listener listener);
    static engine::RequestId getFriendScore(const nlohmann::json& body, Listener listener);
    static engine::RequestId unlinkFacebook(const std::string& objectId, Listener listener);
    static engine::RequestId addSongToUser(const std::string& userId, const std::string& songId,
                                           Listener listener);
    static engine::RequestId getSongsOfUser(const std::string& userId, Listener listener);
    static engine::RequestId addSongsToUser(const nlohmann::json& body, Listener listener);
    static engine::RequestId getLastLogin(Listener listener);
    static engine::RequestId getScore(const std::string& songId, int difficulty, Listener listener);
    // Their replies are dropped.
    static void updateLastLogin();
    static void deleteLastLogin();

    // User-object writes. linkUser sends the table only when it has
    // `authData`, with the session token when one is held; updateUser needs
    // the master key. Without them the answer is an error and nothing is sent.
    static engine::RequestId linkUser(const nlohmann::json& user, Listener listener);
    static engine::RequestId updateUser(const std::string& userId, const nlohmann::json& body,
                                        Listener listener);

    // A test notification to the push service's segments of the settings;
    // with none (the default) nothing is sent. Body and reply are logged.
    static void pushOneSignal();

    // Stores one translation record through the cloud function
    // "addToTranslateCommunity" and calls back once: `valueTranslated` from
    // the reply's result, false on any failure.
    static void addToTranslateCommunity(
        const Localizer::TranslationRecord& record,
        std::function<void(const Localizer::TranslationReply&)> callback);
    // The same as the localizer import tool's upload.
    static Localizer::TranslationUpload translationUpload();

    // What a reply says. A cloud function answers a JSON object whose
    // `result` holds its answer: the balance of `result.zirvo` (a whole
    // number or its text), and `result.valueTranslated`, true only when it
    // is true. Nothing and false for an error reply or any other body.
    static std::optional<std::int64_t> balanceIn(const Reply& reply);
    static bool translatedIn(const Reply& reply);
};
