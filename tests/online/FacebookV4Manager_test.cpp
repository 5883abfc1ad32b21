/*
 * Checks FacebookV4Manager against a fake SDK that records the calls made to it and sends events
 * back through the listener it was given. A test calls the manager, looks at what reached the SDK,
 * then plays an event and looks at the callback, so the order of answers is the test's own. The
 * fixture installs the fake and turns the SocialSdk capability on before the manager is first
 * used; the last test turns it off and resets the manager to reach the simulated network.
 */
#include <gtest/gtest.h>

#include <optional>

#include "OnlineFixture.h"

using nlohmann::json;
using Manager = FacebookV4Manager;

namespace {

// An SDK that answers only when the test says so.
class FakeSdk final : public SocialSdk {
  public:
    void setListener(Listener l) override { listener = std::move(l); }
    bool isActive() const override { return active; }
    std::optional<std::string> currentAccessToken() const override { return token; }
    void login(const std::vector<std::string>& p) override { permissions = p; }
    void logout() override { ++logouts; }
    void request(std::uint64_t id, const std::string& path, const std::string& method) override {
        requests.push_back({id, path, method});
    }
    void showDialog(const std::string& kind, const json& options) override {
        shown.push_back({kind, options});
    }

    // Takes an index into requests, not an id: the id the manager chose is looked up and sent
    // back, since that is how an answer finds its request. An index past the end throws.
    void reply(std::size_t request, const std::string& text, bool isError = false) {
        listener({.type = "request",
                  .requestId = requests.at(request).id,
                  .response = text,
                  .isError = isError});
    }
    void session(const std::string& phase, std::optional<std::string> t = std::nullopt) {
        listener({.type = "session", .phase = phase, .token = std::move(t)});
    }

    struct Sent {
        std::uint64_t id;
        std::string path, method;
    };
    Listener listener;
    bool active = true;
    std::optional<std::string> token;
    std::vector<std::string> permissions;
    std::vector<Sent> requests;
    std::vector<std::pair<std::string, json>> shown;
    int logouts = 0;
};

class SocialTest : public OnlineTest {
  protected:
    // The base runs first because it clears the social plug-in; a fake installed before it would
    // be dropped. The capability must be on too, or the manager uses the simulated network.
    void SetUp() override {
        OnlineTest::SetUp();
        sdk = std::make_shared<FakeSdk>();
        setSocialSdkPlugin(sdk);
        engine::System::get().set(engine::Capability::SocialSdk, true);
    }
    Manager& manager() { return Manager::get(); }
    // A callback that keeps what it got.
    Manager::GraphCallback keep(std::optional<Manager::GraphReply>& into) {
        // Holds a reference, so the optional must outlive the request. One still empty afterwards
        // means the callback never ran.
        return [&into](const Manager::GraphReply& r) { into = r; };
    }
    std::shared_ptr<FakeSdk> sdk;
};

}  // namespace

TEST_F(SocialTest, RepliesGoToTheRequestsTheyAnswer) {
    std::optional<Manager::GraphReply> me1, me2, friends;
    // Requests 0 and 2 share the tag requestMe, so only their ids can tell First from Second.
    manager().getMyInfo(keep(me1));
    manager().getFriendList(keep(friends));
    manager().getMyInfo(keep(me2));
    ASSERT_EQ(sdk->requests.size(), 3u);
    EXPECT_EQ(sdk->requests[1].path, "me/friends");
    EXPECT_EQ(sdk->requests[1].method, "GET");
    EXPECT_EQ(manager().pendingTags(),
              (std::vector<std::string>{"requestMe", "requestFriends", "requestMe"}));

    // Answered out of order, each reaches its own caller.
    sdk->reply(1, R"({"data":[{"id":"f1","name":"Dora"}]})");
    sdk->reply(2, R"({"id":"2","name":"Second"})");
    sdk->reply(0, R"({"id":"1","name":"First"})");
    ASSERT_TRUE(me1 && me2 && friends);
    EXPECT_EQ(friends->result["data"][0]["id"], "f1");
    EXPECT_EQ(me1->result["name"], "First");
    EXPECT_EQ(me2->result["name"], "Second");
    EXPECT_TRUE(manager().pendingTags().empty());
}

TEST_F(SocialTest, FailedRepliesEndTheirRequestsWithTheFailure) {
    struct Case {
        const char* text;
        bool isError;
        json errorMessage;
    };
    // Four ways to fail: text that does not parse comes back as a JSON string, an error key fails
    // a reply that is not flagged, an array is not the object wanted, and a flagged reply fails
    // though its body looks good. Text that parses is handed on as parsed JSON.
    const Case cases[] = {
        {"not json", false, "not json"},
        {R"({"error":{"code":190}})", false, {{"error", {{"code", 190}}}}},
        {R"([1,2])", false, {1, 2}},
        {R"({"id":"1","name":"x"})", true, {{"id", "1"}, {"name", "x"}}},
    };
    for (const auto& c : cases) {
        std::optional<Manager::GraphReply> got;
        manager().getMyInfo(keep(got));
        // The fake keeps the requests of earlier cases, so the newest is the last one.
        sdk->reply(sdk->requests.size() - 1, c.text, c.isError);
        ASSERT_TRUE(got) << c.text;
        EXPECT_FALSE(got->success) << c.text;
        EXPECT_EQ(got->errorMessage, c.errorMessage) << c.text;
        EXPECT_TRUE(manager().pendingTags().empty()) << c.text;
    }
    // A reply to nothing pending calls nothing.
    sdk->reply(0, R"({"id":"1","name":"late"})");
}

TEST_F(SocialTest, LogInOutcomes) {
    int failures = 0;
    std::vector<std::optional<std::string>> tokens;
    // Each log-in uses up its callbacks, so every attempt gets a new pair, all adding to the same
    // counters.
    auto callbacks = [&]() -> Manager::LoginCallbacks {
        return {[&](const Manager::LoginResult& r) { tokens.push_back(r.token); },
                [&] { ++failures; }};
    };

    sdk->active = false;  // nothing would ever answer
    manager().login(callbacks());
    EXPECT_EQ(failures, 1);

    sdk->active = true;
    manager().login(callbacks());
    EXPECT_EQ(sdk->permissions, (std::vector<std::string>{"publish_actions", "user_friends"}));
    sdk->session("login", "tok-123");
    sdk->session("login", "again");  // one-shot: nobody hears this
    manager().login(callbacks());
    sdk->session("loginCancelled");
    manager().login(callbacks());
    sdk->session("loginFailed");
    // One each for the inactive SDK, the cancelled and the failed log-in.
    EXPECT_EQ(failures, 3);

    sdk->token = "held-token";
    // Emptied so that a log-in reaching the SDK would show up as a filled list.
    sdk->permissions.clear();
    manager().login(callbacks());  // answered at once, no SDK log-in
    EXPECT_TRUE(sdk->permissions.empty());
    EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{"tok-123", "held-token"}));
    EXPECT_EQ(manager().getCurrentAccessToken(), "held-token");

    // Both tokens went through the manager by now, so a log line quoting either would be found
    // here.
    for (const auto& line : logs) {
        EXPECT_EQ(line.find("tok-123"), std::string::npos) << line;
        EXPECT_EQ(line.find("held-token"), std::string::npos) << line;
    }
}

TEST_F(SocialTest, LogOutAndDialogsCallBackOnce) {
    int logouts = 0, dialogsDone = 0;
    manager().logout([&] { ++logouts; });
    EXPECT_EQ(sdk->logouts, 1);
    sdk->session("logout");
    sdk->session("logout");
    EXPECT_EQ(logouts, 1);

    manager().postToMyWall({"Title", "https://example.org/keylark", "Played it"},
                           [&](const SocialEvent& e) {
                               EXPECT_TRUE(e.didComplete);
                               ++dialogsDone;
                           });
    manager().invitePlay();
    ASSERT_EQ(sdk->shown.size(), 2u);
    EXPECT_EQ(sdk->shown[0].first, "link");
    EXPECT_EQ(sdk->shown[0].second["link"], "https://example.org/keylark");
    EXPECT_EQ(sdk->shown[1].first, "requests");
    EXPECT_EQ(sdk->shown[1].second["filter"], "APP_NON_USERS");
    EXPECT_EQ(sdk->shown[1].second["message"], OnlineSettings::get().invitationText);
    // The invite replaced the share's callback.
    sdk->listener({.type = "dialog", .didComplete = true});
    EXPECT_EQ(dialogsDone, 0);
    manager().postToMyWall({}, [&](const SocialEvent&) { ++dialogsDone; });
    sdk->listener({.type = "dialog", .didComplete = true});
    sdk->listener({.type = "dialog", .didComplete = true});
    // Two events, one call: the first used up the callback.
    EXPECT_EQ(dialogsDone, 1);
}

TEST_F(SocialTest, WithoutASocialSdkTheSimulatedOneAnswersAtOnce) {
    engine::System::get().set(engine::Capability::SocialSdk, false);
    // Makes the next get() build a manager under the changed capability.
    Manager::reset();
    const auto& data = DebugData::get();

    std::optional<Manager::LoginResult> login;
    manager().login({[&](const Manager::LoginResult& r) { login = r; }, {}});
    ASSERT_TRUE(login);
    // The simulated log-in succeeds without a token, so callers must take an empty one as success.
    EXPECT_FALSE(login->token);
    EXPECT_FALSE(manager().getCurrentAccessToken());

    std::optional<Manager::GraphReply> me, friends, invitable;
    manager().getMyInfo(keep(me));
    manager().getFriendList(keep(friends));
    manager().getInvitableFriendList(keep(invitable));
    ASSERT_TRUE(me && friends);
    EXPECT_EQ(me->result, json({{"id", *data.facebookUser.facebookId},
                                {"name", *data.facebookUser.displayName}}));
    EXPECT_EQ(friends->result["data"][0]["id"], data.facebookFriends.at(0).id);
    // The simulated network leaves this request unanswered, where the two before it were answered
    // during the call.
    EXPECT_FALSE(invitable);
    // The fake is still installed, so this shows that the capability alone chose the simulated
    // network.
    EXPECT_TRUE(sdk->requests.empty());
}
