/*
 * Runs ParseCloud's calls against a local recording HTTP server and checks what goes out, what
 * comes back to the caller and what stays on the device. SetUp signs in a player with 50 zirvo and
 * puts the test settings in place. A test scripts the server's answer if it needs one, makes the
 * call and runs settle(), and only then reads the server's hits. Callbacks gather their results in
 * replies and outcomes, so the loops that check these vectors empty them for each row.
 */
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuxFixture.h"
#include "ZirvoUtils/device.h"
#include "auxiliary/ParseCloud.h"
#include "engine/system/Json.h"

using nlohmann::json;

namespace {

class ParseCloudTest : public AuxTest {
  protected:
    void SetUp() override {
        AuxTest::SetUp();
        signInOldBackend();
    }
    // A player with an account on the older backend; the test settings.
    void signInOldBackend() {
        // The starting balance of 50 is what later sums build on: adding 5 must leave 55, and an
        // amount of 0 must leave 50 in the saved file.
        app().userInfo = Application::UserInfo{"u123", "facebook", 50};
        app().sessionToken = "session-token-0123456789";
        useTestSettings();
        // Only the recorded hits go; an answer scripted earlier stays in force, because clear()
        // doesn't touch the script.
        server.clear();
    }

    // Every reply the listener heard.
    ParseCloud::Listener recorder() {
        return [this](const ParseCloud::Reply& r) { replies.push_back(r); };
    }
    ParseCloud::Callback outcome() {
        return [this](const ParseCloud::Outcome& o) { outcomes.push_back(o.success); };
    }
    // A body that can't be parsed becomes a JSON string holding the raw text, so a comparison
    // fails and prints it instead of reading an empty result.
    static json bodyOf(const RecordingServer::Hit& hit) {
        auto j = engine::Json::parse(hit.body);
        return j ? *j : json("<not json: " + hit.body + ">");
    }
    std::string doc(const std::string& name) { return readDoc(name); }

    std::vector<ParseCloud::Reply> replies;
    std::vector<bool> outcomes;
};

}  // namespace

TEST_F(ParseCloudTest, EachOperationSendsItsRequest) {
    // pushOneSignal at the end of this test sends nothing while the segment list is empty, so one
    // is set first.
    changeSettings([](OlderBackendSettings& s) { s.push.segments = {"Testers"}; });
    // The login rows expect the id of the device the test runs on, so it is read at run time
    // rather than written into the table.
    const std::string device = zirvo::device().getDeviceId().value();
    // call runs one operation; the other fields are what the server must have recorded for it.
    // masterKey defaults to false, so a row names it only when that header is expected.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* method;
        std::string path;
        json body;
        bool masterKey = false;
    };
    const std::string f = "/parse/1/functions/";
    const Case cases[] = {
        {"updateZirvo",
         [] { ParseCloud::updateZirvo(5); },
         "POST",
         f + "updateZirvo",
         {{"objectId", "u123"}, {"amount", 5}}},
        {"queryFacebookId",
         [this] { ParseCloud::queryFacebookId("fb9", recorder()); },
         "POST",
         f + "queryFacebookId",
         {{"fbId", "fb9"}}},
        {"getSongList", [this] { ParseCloud::getSongList(recorder()); }, "POST",
         f + "getSongListV2", json::object({{"", ""}})},
        {"updatePlayCount",
         [this] { ParseCloud::updatePlayCount("s1", recorder()); },
         "POST",
         f + "updatePlayCount",
         {{"songId", "s1"}}},
        {"updateScore",
         [] { ParseCloud::updateScore("s1", 2, 900); },
         "POST",
         f + "updateScore",
         {{"userId", "u123"}, {"songId", "s1"}, {"difficult", 2}, {"score", 900}}},
        {"getScores",
         [this] { ParseCloud::getScores("s1", 3, recorder()); },
         "POST",
         f + "getScores",
         {{"songId", "s1"}, {"difficult", 3}}},
        {"getFriendScore",
         [this] {
             // nlohmann reads the outer braces as an object, since their one element is a pair
             // that begins with a string, and the inner ones as the array ["a","b"], since plain
             // strings are no pairs.
             ParseCloud::getFriendScore({{"friends", {"a", "b"}}}, recorder());
         },
         "POST",
         f + "getFriendScore",
         {{"friends", {"a", "b"}}}},
        {"unlinkFacebook",
         [this] { ParseCloud::unlinkFacebook("o7", recorder()); },
         "POST",
         f + "unlinkFb",
         {{"objectId", "o7"}}},
        {"addSongToUser",
         [this] { ParseCloud::addSongToUser("u9", "s1", recorder()); },
         "POST",
         f + "addSongToUser",
         {{"userId", "u9"}, {"songId", "s1"}}},
        {"getSongsOfUser",
         [this] { ParseCloud::getSongsOfUser("u9", recorder()); },
         "POST",
         f + "getSongsOfUser",
         {{"userId", "u9"}}},
        {"addSongsToUser",
         [this] {
             ParseCloud::addSongsToUser({{"songs", {"s1", "s2"}}}, recorder());
         },
         "POST",
         f + "addSongsToUser",
         {{"songs", {"s1", "s2"}}}},
        {"updateLastLogin",
         [] { ParseCloud::updateLastLogin(); },
         "POST",
         f + "updateLastLogin",
         {{"userId", "u123"}, {"deviceId", device}}},
        {"getLastLogin",
         [this] { ParseCloud::getLastLogin(recorder()); },
         "POST",
         f + "getLastLogin",
         {{"deviceId", device}}},
        {"deleteLastLogin",
         [] { ParseCloud::deleteLastLogin(); },
         "POST",
         f + "deleteLastLogin",
         {{"deviceId", device}}},
        {"getScore",
         [this] { ParseCloud::getScore("s1", 1, recorder()); },
         "POST",
         f + "getScore",
         {{"userId", "u123"}, {"songId", "s1"}, {"difficult", 1}}},
        {"linkUser",
         [this] {
             ParseCloud::linkUser({{"authData", {{"facebook", {{"id", "fb9"}}}}}}, recorder());
         },
         "PUT",
         "/parse/1/users/u123",
         {{"authData", {{"facebook", {{"id", "fb9"}}}}}}},
        {"updateUser",
         [this] {
             // The id comes from the caller here, while linkUser above takes the signed-in
             // player's u123. In exchange the request carries the master key instead of the
             // session token.
             ParseCloud::updateUser("u9", {{"zirvo", 3}}, recorder());
         },
         "PUT",
         "/parse/1/users/u9",
         {{"zirvo", 3}},
         true},
        {"addToTranslateCommunity",
         [] {
             // The values go in by position: fr becomes userLang, Oui stringValue, OPTION_YES
             // keyName, Yes valueText and the address email.
             ParseCloud::addToTranslateCommunity({"fr", "Oui", "OPTION_YES", "Yes", "a@b.org"},
                                                 [](const Localizer::TranslationReply&) {});
         },
         "POST",
         f + "addToTranslateCommunity",
         {{"userLang", "fr"},
          {"stringValue", "Oui"},
          {"keyName", "OPTION_YES"},
          {"valueText", "Yes"},
          {"email", "a@b.org"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clear();
        c.call();
        settle();
        auto hits = server.hits();
        ASSERT_EQ(hits.size(), 1u);
        const auto& hit = hits[0];
        EXPECT_EQ(hit.method, c.method);
        EXPECT_EQ(hit.path, c.path);
        // Parsed values are compared, so the order of members in the sent text doesn't matter.
        EXPECT_EQ(bodyOf(hit), c.body);
        EXPECT_EQ(hit.header("Content-Type"), "application/json");
        EXPECT_EQ(hit.header("X-Parse-Application-Id"), "app-id-0123456789");
        EXPECT_EQ(hit.header("X-Parse-REST-API-Key"), "rest-key-0123456789");
        // Checked both ways: a row without masterKey fails if the header turns up.
        EXPECT_EQ(hit.has("X-Parse-Master-Key"), c.masterKey);
        if (c.masterKey) {
            EXPECT_EQ(hit.header("X-Parse-Master-Key"), "master-key-0123456789");
        }
        // Only linkUser's path equals this one, so the token is expected there and must be absent
        // elsewhere, even from updateUser's PUT to /parse/1/users/u9.
        EXPECT_EQ(hit.has("X-Parse-Session-Token"), c.path == "/parse/1/users/u123");
    }
    // The song list's body is exactly one member whose name and value are empty.
    server.clear();
    ParseCloud::getSongList(recorder());
    settle();
    EXPECT_EQ(server.hits().at(0).body, R"({"":""})");

    // The test notification, to the segments of the settings.
    server.clear();
    ParseCloud::pushOneSignal();
    settle();
    auto hits = server.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_EQ(hits[0].path, "/push/api/v1/notifications");
    EXPECT_EQ(hits[0].header("Authorization"), "Basic push-key-0123456789");
    EXPECT_FALSE(hits[0].has("X-Parse-Application-Id"));
    const json push = bodyOf(hits[0]);
    EXPECT_EQ(push["app_id"], "push-app-id");
    EXPECT_EQ(push["included_segments"], json({"Testers"}));
    EXPECT_EQ(push["headings"], json({{"en", "My Title"}}));
    EXPECT_EQ(push["contents"], json({{"en", "My Message"}}));
    EXPECT_EQ(push["isAndroid"], true);
    EXPECT_EQ(push["isIos"], true);
    EXPECT_EQ(push["data"], json({{"key1", "value1"}, {"key2", "value2"}}));
    EXPECT_TRUE(logged("ParseCloud: pushOneSignal: " + engine::Json::encode(push)));

    // No key or token ever reached the log.
    for (const auto& line : logs)
        for (const char* secret : {"rest-key-0123456789", "master-key-0123456789",
                                   "session-token-0123456789", "push-key-0123456789"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// A guest's change is added locally, 10 + 5 = 15, and written to offlineMember without any
// request. The callback still runs, with false, though the local change was kept.
TEST_F(ParseCloudTest, AGuestsBalanceStaysOnTheDevice) {
    app().userInfo = Application::UserInfo{"g1", "guest", 10};
    ParseCloud::updateZirvo(5, outcome());
    settle();
    EXPECT_TRUE(server.hits().empty());
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(app().userInfo->zirvo, 15);
    EXPECT_EQ(engine::Json::parse(doc("offlineMember")).value(),
              json({{"displayName", "Guest"}, {"zirvo", 15}}));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ParseCloudTest, TheBackendsBalanceReplacesTheLocalOne) {
    server.answer({.body = R"({"result":{"zirvo":77}})"});
    // An amount of 0 still goes to the backend, so the call can serve to fetch the balance: 50
    // stays 50 locally until the reply sets 77.
    ParseCloud::updateZirvo(0, outcome());
    settle();
    ASSERT_EQ(server.hits().size(), 1u);
    EXPECT_EQ(bodyOf(server.hits()[0]), json({{"objectId", "u123"}, {"amount", 0}}));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(app().userInfo->zirvo, 77);
    // The file holds the balance as it was before the reply; it is not saved again.
    EXPECT_EQ(engine::Json::parse(doc("userData")).value(), json({{"zirvo", 50}}));

    // Balances given as text count too.
    server.answer({.body = R"({"result":{"zirvo":"120"}})"});
    // Locally 77 + 3 gives 80, then the reply's text "120" is converted and takes its place.
    ParseCloud::updateZirvo(3, outcome());
    settle();
    EXPECT_EQ(app().userInfo->zirvo, 120);
}

// updateZirvo needs a good reply with result.zirvo in it, while updateScore and getScores accept a
// complete 200 reply even without one. The last two rows separate them: there only the balance
// update fails.
TEST_F(ParseCloudTest, FailedRepliesKeepTheLocalBalance) {
    struct Case {
        const char* what;
        RecordingServer::Answer answer;
        bool scoreSucceeds;
    };
    // The 404 row and the cut row carry a balance of 1, which must not be taken: the status and a
    // complete transfer count before the body. For the cut row the server announces the full
    // length, sends half and drops the line.
    const Case cases[] = {
        {"404", {.status = 404, .body = R"({"result":{"zirvo":1}})"}, false},
        {"500", {.status = 500, .body = "broken"}, false},
        {"cut", {.body = R"({"result":{"zirvo":1},"padding":"..........."})", .cut = true}, false},
        {"not JSON", {.body = "<html>a page</html>", .type = "text/html"}, true},
        {"no result.zirvo", {.body = R"({"result":{"balance":1}})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One round takes the balance from 50 to 55 and then to 56, so it is set back for the next
        // row.
        app().userInfo->zirvo = 50;
        outcomes.clear();
        alerts.clear();
        replies.clear();
        server.answer(c.answer);
        std::vector<bool> scored;
        ParseCloud::updateZirvo(5, outcome());
        ParseCloud::updateScore("s1", 2, 900,
                                [&](const ParseCloud::Outcome& o) { scored.push_back(o.success); });
        ParseCloud::getScores("s1", 2, recorder());
        settle();
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(scored, std::vector<bool>{c.scoreSucceeds});
        EXPECT_EQ(app().userInfo->zirvo, 55);  // the local change stays
        EXPECT_TRUE(alerts.empty());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].isError, !c.scoreSucceeds);

        // Without callbacks the failures are shown.
        ParseCloud::updateZirvo(1);
        ParseCloud::updateScore("s1", 2, 900);
        settle();
        std::set<std::string> shown;
        for (const auto& a : alerts) {
            EXPECT_EQ(a.title, "Error");
            EXPECT_EQ(a.buttons, std::vector<std::string>{"OK"});
            shown.insert(a.message);
        }
        // A set drops repeats, so equal sizes mean that no message was shown twice.
        EXPECT_EQ(alerts.size(), shown.size());
        std::set<std::string> expected{"Update zirvo failed: Network error!"};
        if (!c.scoreSucceeds) expected.insert("Update score failed: Network error!");
        EXPECT_EQ(shown, expected);
    }
    // A raw reply tells its status and body.
    replies.clear();
    server.answer({.status = 404, .body = "not here", .type = "text/plain"});
    ParseCloud::getSongList(recorder());
    settle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].isError);
    EXPECT_EQ(replies[0].status, 404);
    EXPECT_EQ(replies[0].response, "not here");
}

// These requests are refused before they reach the network. The listener must still hear exactly
// one reply, marked as an error with status 0, and it must come after the call has returned, not
// in the middle of the caller's own code.
TEST_F(ParseCloudTest, RequestsThatCannotBeSentAnswerWithAnError) {
    // prepare breaks one condition, in the user or in the settings, or does nothing where the
    // arguments of call are themselves the reason for the refusal.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void(ParseCloud::Listener)> call;
    };
    const Case cases[] = {
        {"linkUser without authData", [] {},
         [](ParseCloud::Listener l) {
             ParseCloud::linkUser({{"username", "x"}}, l);
         }},
        {"linkUser with a user id that is no plain id",
         [this] { app().userInfo->userId = "../admin"; },
         [](ParseCloud::Listener l) {
             // authData is present here, so the id alone causes the refusal; put into the path,
             // ../admin would lead out of /parse/1/users/.
             ParseCloud::linkUser({{"authData", json::object()}}, l);
         }},
        {"updateUser without a master key",
         [] { changeSettings([](OlderBackendSettings& s) { s.parse.masterKey.clear(); }); },
         [](ParseCloud::Listener l) {
             ParseCloud::updateUser("u9", {{"zirvo", 1}}, l);
         }},
        {"updateUser with a user id that is no plain id", [] {},
         [](ParseCloud::Listener l) {
             // Everything after the question mark would become a query, and the request would
             // address u9.
             ParseCloud::updateUser("u9?x=1", {{"zirvo", 1}}, l);
         }},
        {"no backend address",
         [] { changeSettings([](OlderBackendSettings& s) { s.parse.restAddress.clear(); }); },
         [](ParseCloud::Listener l) { ParseCloud::getSongList(l); }},
        {"getScore without a user", [this] { app().userInfo.reset(); },
         [](ParseCloud::Listener l) { ParseCloud::getScore("s1", 1, l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous row changed in the user or the settings, so it must run before
        // prepare().
        signInOldBackend();
        c.prepare();
        replies.clear();
        c.call(recorder());
        EXPECT_TRUE(replies.empty()) << "answered inside the call";
        settle();
        EXPECT_TRUE(server.hits().empty());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(replies[0].isError);
        // 0 is no HTTP status, so a caller can tell this from a refusal by the server, such as the
        // 404 in the test above.
        EXPECT_EQ(replies[0].status, 0);
    }
    // With authData the link goes out, without the session token while none is held.
    signInOldBackend();
    app().sessionToken.reset();
    ParseCloud::linkUser({{"authData", json::object()}}, recorder());
    settle();
    ASSERT_EQ(server.hits().size(), 1u);
    EXPECT_FALSE(server.hits()[0].has("X-Parse-Session-Token"));
}

// The test settings name no segments, so the first call must stop before the network and say so in
// the log.
TEST_F(ParseCloudTest, TheTestNotificationNeedsSegments) {
    ParseCloud::pushOneSignal();
    settle();
    EXPECT_TRUE(server.hits().empty());
    EXPECT_TRUE(logged("ParseCloud: pushOneSignal: no segments to send to, nothing sent"));

    changeSettings([](OlderBackendSettings& s) { s.push.segments = {"Testers", "Friends"}; });
    server.answer({.body = R"({"id":"n1","recipients":2})"});
    ParseCloud::pushOneSignal();
    settle();
    ASSERT_EQ(server.hits().size(), 1u);
    EXPECT_EQ(bodyOf(server.hits()[0])["included_segments"], json({"Testers", "Friends"}));
    EXPECT_TRUE(logged(R"(ParseCloud: pushOneSignal reply 200: {"id":"n1","recipients":2})"));
}

// Two languages with two keys make four records. The first is answered with 500, and the import
// must neither stop there nor send it again: exactly four requests arrive.
TEST_F(ParseCloudTest, TheTranslationImportGoesOnPastAFailure) {
    TempFolder res;
    engine::Directories::setResource(res.path());
    std::filesystem::create_directories(res / "lang");
    ASSERT_TRUE(engine::Files::write(res / "lang/en.json",
                                     json({{"OPTION_YES", "Yes"}, {"OPTION_NO", "No"}}).dump())
                    .ok());
    ASSERT_TRUE(engine::Files::write(res / "lang/fr.json",
                                     json({{"OPTION_YES", "Oui"}, {"OPTION_NO", "Non"}}).dump())
                    .ok());
    int count = 0;
    server.answer([&count](const RecordingServer::Hit&) {
        // The first record fails; the backend knows every French text.
        ++count;
        if (count == 1) return RecordingServer::Answer{.status = 500, .body = "down"};
        // Only the second request gets this answer; the third and fourth are told that a
        // translation exists.
        if (count <= 2) return RecordingServer::Answer{.body = R"({"result":{}})"};
        return RecordingServer::Answer{.body = R"({"result":{"valueTranslated":true}})"};
    });
    Localizer::importLocalizedData(ParseCloud::translationUpload(),
                                   OlderBackendSettings::get().translation.contributorEmail);
    settle();

    auto hits = server.hits();
    ASSERT_EQ(hits.size(), 4u);
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.path, "/parse/1/functions/addToTranslateCommunity");
        EXPECT_EQ(bodyOf(hit)["email"], "help@example.org");
    }
    EXPECT_EQ(bodyOf(hits[2])["userLang"], "fr");
    EXPECT_TRUE(logged("String No has been imported to database"));
    EXPECT_TRUE(logged("String Yes has been imported to database"));
    // valueTranslated true leads to this other wording, which names the English text together with
    // its French one.
    EXPECT_TRUE(logged("String Yes has been already translated to Oui"));
    EXPECT_TRUE(logged("IMPORT COMPLETED"));
}
