/*
 * Tests the social manager from both sides: what it asks of the plug-in and what it does with the
 * events that come back. ScriptedSocial records the calls, and a test answers them by sending
 * session, request or dialog events through the listener that log-in handed over. The manager's
 * callbacks, toasts and indicator calls land in lists kept by the fixture, so their order can be
 * compared. A test that sends events must therefore log in first. The last test leaves the plug-in
 * out and uses the simulated one.
 */
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuxFixture.h"
#include "engine/system/CredentialStore.h"
#include "engine/system/Json.h"

using nlohmann::json;
using zirvo::FacebookManager;

namespace {

// The platform's plug-in as the test plays it: every call is recorded, and
// the test sends the events.
class ScriptedSocial final : public LegacySocialPlugin {
  public:
    struct Login {
        std::string appId;
        // Optional, so a log-in that passes no permissions can be told from one that passes an
        // empty list; the same holds for the token.
        std::optional<std::vector<std::string>> permissions;
        std::optional<std::string> token;
        int sessionSeconds = 0;
    };
    struct Request {
        std::string path, method;
        json argument;
        std::string tag;
    };
    struct Dialog {
        std::string action;
        json options;
    };

    void login(const std::string& appId, Listener listener,
               const std::optional<std::vector<std::string>>& permissions,
               const std::optional<std::string>& token, int sessionSeconds) override {
        // The listener arrives with the log-in, and a later log-in replaces it; send() has nobody
        // to call before that.
        listener_ = std::move(listener);
        logins.push_back({appId, permissions, token, sessionSeconds});
    }
    void request(const std::string& path, const std::string& method, const json& argument,
                 const std::string& tag) override {
        requests.push_back({path, method, argument, tag});
    }
    void showDialog(const std::string& action, const json& options) override {
        dialogs.push_back({action, options});
    }
    void logout() override { ++logouts; }

    void send(LegacySocialEvent e) {
        // A failed assertion returns from send() alone, so the test goes on without the event
        // having been delivered.
        ASSERT_TRUE(listener_) << "nobody listens before a log-in";
        listener_(e);
    }
    void session(const std::string& phase, std::optional<std::string> token = {}) {
        send({.type = "session", .phase = phase, .token = std::move(token)});
    }
    void reply(const std::string& tag, const std::string& response, bool isError = false) {
        // isError is the platform's own verdict, apart from what the response text says; the tests
        // set the two independently.
        send({.type = "request", .response = response, .isError = isError, .tag = tag});
    }

    std::vector<Login> logins;
    std::vector<Request> requests;
    std::vector<Dialog> dialogs;
    int logouts = 0;

  private:
    Listener listener_;
};

class FacebookManagerTest : public AuxTest {
  protected:
    void SetUp() override {
        AuxTest::SetUp();
        // Runs after the base SetUp, which stores a whole new settings object and would wipe these
        // values if it came later.
        changeSettings([](OlderBackendSettings& s) {
            s.social.appId = "1234567890123456";
            s.social.defaultLink = "https://example.org/keylark";
            s.social.defaultPicture = "https://example.org/keylark.png";
            s.social.requestObjectIds = {{"help", "obj-help"}, {"ticket", "obj-ticket"}};
            s.social.invitationText = "Play with me";
        });
        // Both indicator hooks write to the same list as the toasts and replies, which is what
        // lets a test compare the order across them.
        OnlineDialogs::get().showActivityIndicator = [this](const std::string&) {
            events.push_back("indicator shown");
        };
        OnlineDialogs::get().hideActivityIndicator = [this] {
            events.push_back("indicator hidden");
        };
    }
    // The platform's road, with the scripted plug-in.
    ScriptedSocial& usePlugin() {
        // Plug-in and capability are in place before manager() is reached here. A test that has
        // already used the manager resets it first, as the last one does.
        setLegacySocialPlugin(plugin);
        engine::System::get().set(engine::Capability::SocialSdk, true);
        manager().showToast = [this](const std::string& t) { events.push_back("toast " + t); };
        return *plugin;
    }
    FacebookManager& manager() { return FacebookManager::get(); }
    FacebookManager::RequestCallback recorded(const std::string& name) {
        // The name is captured by value, because the callback runs long after the argument of
        // recorded() is gone.
        return [this, name](const FacebookManager::Reply& r, const std::string& tag) {
            replies.push_back({name, r, tag});
            events.push_back("reply " + name);
        };
    }
    std::optional<std::string> savedToken() const {
        // Reads the credential store directly, so the tests see what was really saved and not what
        // the manager remembers.
        return engine::CredentialStore::get(FacebookManager::tokenName);
    }

    struct Heard {
        std::string caller;
        FacebookManager::Reply reply;
        std::string tag;
    };
    // The fixture keeps a share of its own, so the reference from usePlugin() stays valid for the
    // whole test even when the manager is reset.
    std::shared_ptr<ScriptedSocial> plugin = std::make_shared<ScriptedSocial>();
    std::vector<Heard> replies;
    std::vector<std::string> events;
};

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask drops the file type and keeps the nine permission bits. If stat fails, the zeroed
    // struct gives 0 after the failed expectation.
    return st.st_mode & 0777;
}

}  // namespace

TEST_F(FacebookManagerTest, TheSavedTokenDecidesWhetherPermissionsAreAsked) {
    ScriptedSocial& sdk = usePlugin();
    int succeeded = 0, failed = 0;
    FacebookManager::LoginCallbacks callbacks{[&] { ++succeeded; }, [&] { ++failed; }};

    manager().login(callbacks);
    ASSERT_EQ(sdk.logins.size(), 1u);
    EXPECT_EQ(sdk.logins[0].appId, "1234567890123456");
    // With nothing saved, the log-in asks for permissions and sends no token; with a saved token
    // it is the other way round, as the second log-in shows.
    EXPECT_EQ(sdk.logins[0].permissions,
              (std::vector<std::string>{"publish_actions", "email", "user_friends"}));
    EXPECT_FALSE(sdk.logins[0].token);
    EXPECT_EQ(sdk.logins[0].sessionSeconds, 7200);
    sdk.session("login", "secret-token-42");
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(savedToken(), "secret-token-42");
    const auto file = docs / "credentials" / FacebookManager::tokenName;
    // The token's file is readable and writable by its owner alone, and the folder closed to
    // others too.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(docs / "credentials"), 0700u);

    // A later event of the same phase calls the same callback again.
    sdk.session("loginCancelled");
    sdk.session("loginFailed");
    // Cancelled and failed both go to the failure callback, so the two events count 2.
    EXPECT_EQ(failed, 2);

    manager().login(callbacks);
    ASSERT_EQ(sdk.logins.size(), 2u);
    // Same callbacks as before, but now the saved token goes along and the permissions are left
    // out.
    EXPECT_FALSE(sdk.logins[1].permissions);
    EXPECT_EQ(sdk.logins[1].token, "secret-token-42");

    // An empty saved token is no token.
    ASSERT_TRUE(engine::CredentialStore::set(FacebookManager::tokenName, "").ok());
    manager().login();
    EXPECT_TRUE(sdk.logins[2].permissions);
    EXPECT_FALSE(sdk.logins[2].token);

    // The token must not turn up in a log line, whichever of the log-ins above wrote it.
    for (const auto& line : logs)
        EXPECT_EQ(line.find("secret-token-42"), std::string::npos) << line;
}

TEST_F(FacebookManagerTest, EachReplyReachesTheRequestOfItsTag) {
    ScriptedSocial& sdk = usePlugin();
    // Needed for the replies below: without a log-in the plug-in has no listener to send them to.
    manager().login();
    manager().getMyInfo(recorded("me"));
    manager().getFriendList(recorded("friends"));
    manager().getAllApprequests(recorded("requests"));
    manager().getMyInfo5(recorded("me5"));
    manager().deleteApprequest("123_456", recorded("delete"));
    struct Sent {
        const char* path;
        const char* method;
        json argument;
        const char* tag;
    };
    // In these rows the argument equals the tag. The fourth path is percent-encoded and stands for
    // me?fields=id,name,email. A deletion's tag ends in the id it deletes, so deletions of
    // different ids can wait side by side.
    const Sent sent[] = {
        {"me", "GET", "graphApi", "graphApi"},
        {"me/friends", "GET", "requestFriends", "requestFriends"},
        {"me/apprequests", "GET", "getAllApprequests", "getAllApprequests"},
        {"me%3Ffields%3Did%2Cname%2Cemail", "GET", "requestId", "requestId"},
        {"123_456", "DELETE", "deleteApprequest123_456", "deleteApprequest123_456"},
    };
    ASSERT_EQ(sdk.requests.size(), std::size(sent));
    for (std::size_t i = 0; i < std::size(sent); ++i) {
        SCOPED_TRACE(sent[i].tag);
        EXPECT_EQ(sdk.requests[i].path, sent[i].path);
        EXPECT_EQ(sdk.requests[i].method, sent[i].method);
        EXPECT_EQ(sdk.requests[i].argument, sent[i].argument);
        EXPECT_EQ(sdk.requests[i].tag, sent[i].tag);
    }

    // Out of order, and of every kind.
    sdk.reply("requestFriends", R"({"data":[{"id":"f1"}]})");
    // The platform reports no error here, yet a body with an error member makes the reply a
    // failure and is handed on as the message.
    sdk.reply("graphApi", R"({"error":{"message":"expired"}})");
    // Text that does not parse is a failure too, and the raw text becomes the message.
    sdk.reply("getAllApprequests", "not json");
    // The reverse case: a good body, but the platform's flag alone makes it a failure.
    sdk.reply("requestId", R"({"id":"9"})", true);
    // A bare true is valid JSON, so it counts as a success although it is no object.
    sdk.reply("deleteApprequest123_456", "true");
    sdk.reply("graphApi", R"({"id":"again"})");  // nobody waits any more
    // Six replies were sent and five heard: the first graphApi reply used up its callback, so the
    // second found none waiting.
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].caller, "friends");
    EXPECT_EQ(replies[0].tag, "requestFriends");
    EXPECT_TRUE(replies[0].reply.success);
    EXPECT_EQ(replies[0].reply.result, json::parse(R"({"data":[{"id":"f1"}]})"));
    EXPECT_EQ(replies[1].caller, "me");
    EXPECT_FALSE(replies[1].reply.success);
    EXPECT_EQ(replies[1].reply.errorMessage, json::parse(R"({"error":{"message":"expired"}})"));
    EXPECT_EQ(replies[2].caller, "requests");
    EXPECT_FALSE(replies[2].reply.success);
    EXPECT_EQ(replies[2].reply.errorMessage, "not json");
    EXPECT_EQ(replies[3].caller, "me5");
    EXPECT_FALSE(replies[3].reply.success);
    EXPECT_EQ(replies[4].caller, "delete");
    EXPECT_TRUE(replies[4].reply.success);
    EXPECT_TRUE(manager().pendingTags().empty());

    // An id that is no plain id never becomes a request's path.
    manager().deleteApprequest("me/feed", recorded("hostile"));
    // The refusal may arrive by way of the loop, so the test settles before it looks for it.
    settle();
    // The slash in the id would point the deletion at another path. No request goes out, but the
    // caller still hears a failure under the tag it would have had.
    EXPECT_EQ(sdk.requests.size(), std::size(sent));
    ASSERT_EQ(replies.size(), 6u);
    EXPECT_FALSE(replies[5].reply.success);
    EXPECT_EQ(replies[5].tag, "deleteApprequestme/feed");
}

TEST_F(FacebookManagerTest, APostToTheWallShowsTheIndicatorUntilItsReply) {
    ScriptedSocial& sdk = usePlugin();
    manager().login();
    manager().getMyInfo(recorded("me"));
    manager().postToMyWall({{"name", "New record"}, {"caption", "900"}}, recorded("post"));
    ASSERT_EQ(sdk.requests.size(), 2u);
    // Index 0 is the getMyInfo request, left open on purpose so that an unrelated reply can come
    // in first.
    const auto& post = sdk.requests[1];
    EXPECT_EQ(post.path, "me/feed");
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.tag, "postToMyWall");
    EXPECT_EQ(post.argument["name"], "New record");
    EXPECT_EQ(post.argument["caption"], "900");
    // A field the caller leaves out is absent from the argument, not sent as null.
    EXPECT_FALSE(post.argument.contains("description"));
    EXPECT_EQ(post.argument["link"], "https://example.org/keylark");
    // The actions travel as a string that holds JSON, so they are parsed before comparing. They
    // repeat the post's link, here the default from the settings.
    EXPECT_EQ(json::parse(post.argument["actions"].get<std::string>()),
              json({{"link", "https://example.org/keylark"}, {"name", "Play now"}}));
    EXPECT_EQ(post.argument["picture"], "https://example.org/keylark.png");
    EXPECT_EQ(events, std::vector<std::string>{"indicator shown"});

    // The other reply comes first and leaves the indicator up.
    sdk.reply("graphApi", R"({"id":"1"})");
    sdk.reply("postToMyWall", R"({"id":"post-1"})");
    // The indicator goes up with the call and comes down with the post's own reply, ahead of the
    // toast and the caller's callback.
    EXPECT_EQ(events,
              (std::vector<std::string>{"indicator shown", "reply me", "indicator hidden",
                                        "toast Successfully posted on your wall ", "reply post"}));

    // A failed post hides the indicator without the toast; a given link is used.
    events.clear();
    manager().postToMyWall({{"link", "https://example.org/song"}}, recorded("post"));
    EXPECT_EQ(sdk.requests[2].argument["link"], "https://example.org/song");
    // A link given by the caller replaces the default in both places, the post and its actions.
    EXPECT_EQ(json::parse(sdk.requests[2].argument["actions"].get<std::string>())["link"],
              "https://example.org/song");
    // The error member is a plain string this time, which is enough to count as a failure.
    sdk.reply("postToMyWall", R"({"error":"denied"})");
    EXPECT_EQ(events,
              (std::vector<std::string>{"indicator shown", "indicator hidden", "reply post"}));
}

TEST_F(FacebookManagerTest, DialogsCarryTheirRecipientsAndObjectIds) {
    ScriptedSocial& sdk = usePlugin();
    manager().login();
    int answered = 0;
    manager().sendHelp({{"title", "Help"}, {"message", "A ticket"}, {"type", "ticket"}},
                       [&](const std::string& response, bool didComplete, bool isError) {
                           ++answered;
                           EXPECT_EQ(response, "sent");
                           EXPECT_TRUE(didComplete);
                           EXPECT_FALSE(isError);
                       });
    // The friends are joined with commas into one recipient string, and the type picks the object
    // id: help gives obj-help. The first call had no friends, so its recipient is empty.
    manager().sendHelp({{"friendList", {"a1", "b2", "c3"}}, {"type", "help"}});
    // No object id is set for the type hint, so the dialog carries an empty one instead of being
    // dropped.
    manager().requestHelp({{"type", "hint"}, {"data", "x"}});
    manager().invitePlay({"f1", "f2"});
    // Unlike postToMyWall, this dialog takes its link from the settings even when the caller gives
    // one.
    manager().postToWall({{"to", "f9"}, {"link", "https://elsewhere.example"}});
    ASSERT_EQ(sdk.dialogs.size(), 5u);
    EXPECT_EQ(sdk.dialogs[0].action, "apprequests");
    EXPECT_EQ(sdk.dialogs[0].options, json({{"title", "Help"},
                                            {"message", "A ticket"},
                                            {"to", ""},
                                            {"action_type", "send"},
                                            {"object_id", "obj-ticket"}}));
    EXPECT_EQ(sdk.dialogs[1].options["to"], "a1,b2,c3");
    EXPECT_EQ(sdk.dialogs[1].options["object_id"], "obj-help");
    EXPECT_EQ(sdk.dialogs[2].options,
              json({{"data", "x"}, {"action_type", "askfor"}, {"object_id", ""}}));
    EXPECT_EQ(sdk.dialogs[3].options, json({{"title", "Invite your friends"},
                                            {"to", "f1,f2"},
                                            {"message", "Play with me"},
                                            {"data", R"({"type":"invite"})"}}));
    EXPECT_EQ(sdk.dialogs[4].action, "feed");
    EXPECT_EQ(sdk.dialogs[4].options, json({{"to", "f9"},
                                            {"picture", "https://example.org/keylark.png"},
                                            {"link", "https://example.org/keylark"}}));

    // The last dialog's callback is the one that waits; it is called once.
    manager().sendHelp({}, [&](const std::string& response, bool didComplete, bool isError) {
        ++answered;
        EXPECT_EQ(response, "sent");
        EXPECT_TRUE(didComplete);
        EXPECT_FALSE(isError);
    });
    sdk.send({.type = "dialog", .response = "sent", .didComplete = true});
    sdk.send({.type = "dialog", .response = "sent", .didComplete = true});
    // Two callbacks were given and two events sent, yet the count is 1: the later callback
    // replaced the first, and the first event used it up.
    EXPECT_EQ(answered, 1);
}

TEST_F(FacebookManagerTest, LogoutRemovesTheTokenAndCallsBack) {
    // A run without a log-in: the plug-in has nobody to confirm to.
    ScriptedSocial& sdk = usePlugin();
    // The token is stored directly, without a log-in, so the plug-in holds no listener. The
    // manager must then call back by itself, while still telling the plug-in to log out.
    ASSERT_TRUE(engine::CredentialStore::set(FacebookManager::tokenName, "old-token").ok());
    int done = 0;
    manager().logout([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sdk.logouts, 1);
    EXPECT_FALSE(savedToken());

    // After a log-in the callback waits for the plug-in.
    manager().login();
    sdk.session("login", "new-token");
    manager().logout([&] { ++done; });
    // The token goes at once, before the plug-in confirms; the callback is what waits.
    EXPECT_FALSE(savedToken());
    EXPECT_EQ(done, 1);
    sdk.session("logout");
    sdk.session("logout");
    // One call from the first logout and one from the second; the repeated logout event adds none,
    // unlike the log-in events, which call their callback again.
    EXPECT_EQ(done, 2);

    // The next log-in asks for the permissions again.
    manager().login();
    EXPECT_TRUE(sdk.logins.back().permissions);
}

TEST_F(FacebookManagerTest, WithoutTheSocialSdkTheStandInAnswers) {
    // usePlugin() has not been called, so neither a plug-in nor the capability is set and the
    // simulated one serves the manager.
    EXPECT_FALSE(manager().sessionValid());
    int succeeded = 0;
    manager().login({[&] { ++succeeded; }, {}});
    EXPECT_EQ(succeeded, 1);
    // The simulated token is saved just as a real one would be.
    EXPECT_EQ(savedToken(), SimulatedLegacySocial::standInToken);

    manager().getMyInfo(recorded("me"));
    manager().getFriendList(recorded("friends"));
    // No events are sent and nothing is settled: the simulated plug-in has answered both requests
    // by the time the calls return.
    ASSERT_EQ(replies.size(), 2u);
    const DebugData& data = DebugData::get();
    EXPECT_TRUE(replies[0].reply.success);
    EXPECT_EQ(replies[0].reply.result, json({{"id", data.facebookUser.facebookId.value()},
                                             {"name", data.facebookUser.displayName.value()}}));
    EXPECT_EQ(replies[0].tag, "graphApi");
    EXPECT_EQ(replies[1].reply.result["data"].size(), data.facebookFriends.size());

    int loggedOut = 0;
    manager().logout([&] { ++loggedOut; });
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(savedToken());

    // With the capability the platform's plug-in is taken.
    FacebookManager::reset();
    usePlugin();
    // True without a log-in on this manager, whereas the simulated road started out with false.
    EXPECT_TRUE(manager().sessionValid());
}
