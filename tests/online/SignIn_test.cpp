// The sign-in side of the bridge against a scripted backend and the
// simulated social network, with its dialogs and popups recorded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "ZirvoUtils/device.h"
#include "online/DebugData.h"

using nlohmann::json;
namespace op = backendop;

namespace {

// The reply of a Google sign-in that works. The size in the picture's address, s96, is there to be
// turned into s200 in the record.
const json googleResult = {{"successAuthFirebase", true}, {"firebaseId", "g-1"},
                           {"googleId", "gid-1"},         {"displayName", "Ada"},
                           {"email", "ada@example.com"},  {"photoURL", "http://h/s96/a.jpg"}};
const json owner = {{"uid", "owner-1"}, {"displayName", "Ben"}, {"email", "ben@example.com"}};

// Signs in through the bridge with a backend that answers during the call unless an operation is
// held, so one call runs a whole sign-in. By default linking an anonymous player meets a conflict
// while plain sign-ins succeed. The social log-in comes from the simulated network, which gives no
// token; that is why the arguments sent carry a null one.
class SignInTest : public OnlineTest {
  protected:
    // The base clears the backend plug-in, so the scripted one can only be installed after it.
    void SetUp() override {
        OnlineTest::SetUp();
        backend = useScriptedBackend();
        backend->answer(op::authFirebaseAnonymously, {{"firebaseId", "anon-new"}});
        backend->answerWith(op::loginGoogle, [](const json& arg) -> std::optional<json> {
            // A request without the flag, such as one linking a Facebook log-in, counts as a plain
            // sign-in and succeeds.
            if (arg.value("linkWithAnonymous", false))
                return json{{"result", {{"successAuthFirebase", false}, {"linkedUser", owner}}}};
            return json{{"result", googleResult}};
        });
        backend->answer(op::authFirebaseWithFacebook, {{"firebaseId", "f-1"}});
        // The error together with linkedUser makes this a conflict; the error alone would be a
        // failed log-in.
        backend->answer(op::linkAnonymousWithFacebook, {{"isError", true}, {"linkedUser", owner}});
        // The refresh finds every player, holding 250 gems.
        backend->answerWith(op::getUserInfoById, [](const json& id) -> std::optional<json> {
            // The argument is the id itself and is echoed back, so the refresh fits whoever has
            // just signed in. 250 differs from the stored 40 and the fresh 100, so a balance tells
            // which step set it.
            return json{{"result", {{"user", {{"firebaseId", id}, {"zirvo", 250}}}}}};
        });
        backend->answer(op::updateZirvo, {{"zirvo", 250}});
    }

    // A stored record: nobody, or a player of a provider, with 40 gems.
    void store(const std::string& who) {
        // Starts from an empty record so that nothing stays from the case before; "none" matches
        // no branch and leaves it without id or provider. Only the record in memory changes, not
        // the saved file.
        app().userData = UserData{};
        app().userData.zirvo = 40;
        app().userData.displayName = "Before";
        if (who == "anonymous") signIn("anon-1", Application::anonymousProvider);
        if (who == "google") {
            // The ids equal those in googleResult, so a Google sign-in meets the same player
            // again.
            signIn("g-1", Application::googleProvider);
            app().userData.googleId = "gid-1";
        }
        if (who == "social") {
            signIn("f-1", Application::facebookProvider);
            app().userData.facebookId = socialId();
        }
    }
    static std::string socialId() { return *DebugData::get().facebookUser.facebookId; }
    static std::string socialName() { return *DebugData::get().facebookUser.displayName; }

    // Starts a road with counting callbacks.
    void start(const std::string& road) {
        // The anonymous and stored roads take a success callback only, so dones and failures stay
        // 0 on them.
        auto success = [this] { ++successes; };
        auto done = [this] { ++dones; };
        auto failed = [this] { ++failures; };
        if (road == "anonymous") bridge().signInAnonymous(success);
        if (road == "google") bridge().loginGoogle(success, done, failed);
        if (road == "social") bridge().loginFacebook(success, done, failed);
        // Here the bridge picks the provider from the stored record; without one it signs in
        // anonymously.
        if (road == "stored") bridge().signIn(success);
    }

    std::shared_ptr<ScriptedBackend> backend;
    int successes = 0, dones = 0, failures = 0;
};

}  // namespace

// Crosses four stored records with four roads. The refresh is held back, so the record can be
// checked as the sign-in left it, then released to check what the backend's answer changes.
TEST_F(SignInTest, EachStoredRecordOnEachRoad) {
    struct Case {
        std::string stored, road;
        const char* operation;  // the sign-in operation sent
        json argument;
        // After the sign-in, before its refresh answers; nothing: unchanged.
        std::optional<std::string> firebaseId, provider, name;
        // 100 is the balance of a fresh record, 40 means that the stored one was kept.
        std::int64_t gems;
        bool conflict;  // the linked-account popup instead of a sign-in
    };
    const json anon = nullptr;
    const json byId = {{"token", nullptr}, {"id", socialId()}};
    const json link = {
        {"token", nullptr}, {"facebookId", socialId()}, {"displayName", socialName()}};
    // A Google record on the social road is another player: f-1 with 100 gems. On its own road the
    // id matches, so id, provider, name and the 40 gems all stay. An anonymous record on either
    // provider's road tries to link, meets the conflict and stays as it was.
    const std::vector<Case> cases = {
        {"none", "anonymous", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous", "Guest",
         100, false},
        {"none",
         "google",
         op::loginGoogle,
         {{"linkWithAnonymous", false}},
         "g-1",
         "Google",
         "Ada",
         100,
         false},
        {"none", "social", op::authFirebaseWithFacebook, byId, "f-1", "Facebook", socialName(), 100,
         false},
        {"none", "stored", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous", "Guest", 100,
         false},
        // Over a record that names a provider the anonymous sign-in keeps the gems.
        {"anonymous", "anonymous", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous",
         "Guest", 40, false},
        {"anonymous",
         "google",
         op::loginGoogle,
         {{"linkWithAnonymous", true}},
         {},
         {},
         {},
         40,
         true},
        {"anonymous", "social", op::linkAnonymousWithFacebook, link, {}, {}, {}, 40, true},
        {"anonymous", "stored", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous", "Guest",
         40, false},
        {"google", "anonymous", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous", "Guest",
         40, false},
        // A stored Google player again: nothing written, the refresh decides.
        {"google",
         "google",
         op::loginGoogle,
         {{"linkWithAnonymous", false}},
         {},
         {},
         {},
         40,
         false},
        {"google", "social", op::authFirebaseWithFacebook, byId, "f-1", "Facebook", socialName(),
         100, false},
        {"google",
         "stored",
         op::loginGoogle,
         {{"linkWithAnonymous", false}},
         {},
         {},
         {},
         40,
         false},
        {"social", "anonymous", op::authFirebaseAnonymously, anon, "anon-new", "Anonymous", "Guest",
         40, false},
        {"social",
         "google",
         op::loginGoogle,
         {{"linkWithAnonymous", false}},
         "g-1",
         "Google",
         "Ada",
         100,
         false},
        {"social", "social", op::authFirebaseWithFacebook, byId, {}, {}, {}, 40, false},
        {"social", "stored", op::authFirebaseWithFacebook, byId, {}, {}, {}, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored + " on the road " + c.road);
        store(c.stored);
        // A copy, as the sign-in changes the record in place; fields the case leaves empty are
        // compared with it.
        const UserData before = app().userData;
        backend->calls.clear();
        // Stays set from the first pass on. Each pass without a conflict releases its one reply,
        // so none is left to count in the next.
        backend->hold(op::getUserInfoById);
        dialogs.clear();
        successes = dones = failures = 0;

        start(c.road);
        auto sent = backend->argumentsOf(c.operation);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.argument);
        const auto& u = app().userData;
        EXPECT_EQ(u.firebaseId, c.firebaseId ? c.firebaseId : before.firebaseId);
        EXPECT_EQ(u.idProvider, c.provider ? c.provider : before.idProvider);
        EXPECT_EQ(u.displayName, c.name ? c.name : before.displayName);
        EXPECT_EQ(u.zirvo, c.gems);
        EXPECT_FALSE(indicatorUp);
        if (c.conflict) {
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].title, linkedUserPopup);
            EXPECT_EQ(dialogs[0].message, "Ben");
            EXPECT_EQ(successes, 0);
            EXPECT_EQ(backend->waiting(), 0u) << "no refresh";
            continue;
        }
        EXPECT_TRUE(dialogs.empty());
        // Success does not wait for the refresh, whose reply is still held here.
        EXPECT_EQ(successes, 1);
        if (c.firebaseId) {
            EXPECT_EQ(savedUser().firebaseId, c.firebaseId) << "saved before the refresh";
            EXPECT_EQ(u.userLang, "en");
        }
        // An unset provider skips this: a Google player signing in again gets no fields written.
        if (c.provider == std::optional<std::string>("Google")) {
            EXPECT_EQ(u.googleId, "gid-1");
            EXPECT_EQ(u.email, "ada@example.com");
            EXPECT_EQ(u.photoURL, "http://h/s200/a.jpg");
        }
        if (c.provider == std::optional<std::string>("Facebook")) {
            EXPECT_EQ(u.facebookId, socialId());
        }
        // The refresh then brings the backend's balance, and its completion.
        ASSERT_EQ(backend->waiting(), 1u);
        backend->release();
        EXPECT_EQ(app().getUserZirvo(), 250);
        EXPECT_EQ(dones, c.road == "google" || c.road == "social" ? 1 : 0);
        EXPECT_EQ(failures, 0);
    }
}

// The profile belongs to another account. "Yes" switches (the current record
// is lost), "No" logs out of the provider only, the back key changes nothing.
TEST_F(SignInTest, AConflictIsAnsweredYesNoOrClosed) {
    struct Case {
        const char* name;
        std::string road;
        bool withOwner;  // the reply names the owning account
        int answer;      // 2 "Yes", 1 "No", 0 the back key
    };
    // There is no social row without the owner: for Facebook that reply is a failed log-in, not a
    // conflict.
    const std::vector<Case> cases = {
        {"google popup yes", "google", true, 2},    {"google popup no", "google", true, 1},
        {"google popup closed", "google", true, 0}, {"google dialog yes", "google", false, 2},
        {"google dialog no", "google", false, 1},   {"google dialog closed", "google", false, 0},
        {"social popup yes", "social", true, 2},    {"social popup no", "social", true, 1},
        {"social popup closed", "social", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of the script from SetUp so that the owner can be left out. The plain
        // sign-in still succeeds, as "Yes" on the Google road sends one. The case is captured by
        // reference, which holds because each pass installs a new script.
        backend->answerWith(op::loginGoogle, [&c](const json& arg) -> std::optional<json> {
            if (!arg.value("linkWithAnonymous", false)) return json{{"result", googleResult}};
            json result = {{"successAuthFirebase", false}};
            if (c.withOwner) result["linkedUser"] = owner;
            return json{{"result", result}};
        });
        store("anonymous");
        // Marks the anonymous record, so that its loss or survival can be seen.
        app().userData.playedSongs["s"].easyScore = 10;
        backend->calls.clear();
        dialogs.clear();
        logs.clear();
        successes = dones = failures = 0;

        start(c.road);
        ASSERT_EQ(dialogs.size(), 1u);
        if (c.withOwner) {
            EXPECT_EQ(dialogs[0].title, linkedUserPopup);
        } else {
            EXPECT_EQ(dialogs[0].title, "Error");
            EXPECT_EQ(dialogs[0].message, FirebaseBridge::googleConflictMessage);
            EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"NO", "YES"}));
        }
        EXPECT_FALSE(indicatorUp);
        // Nothing is held in this test, so a switch runs to its end inside this call, with
        // log-out, new sign-in and refresh.
        dialogs[0].answer(c.answer);

        // The simulated network's log-out is looked for in the log, while Google's goes through
        // the backend and is counted there.
        const bool socialLogout = logged("FacebookV4Manager: logout");
        const auto googleLogouts = backend->argumentsOf(op::logoutGoogle).size();
        if (c.answer == 2) {
            EXPECT_EQ(backend->argumentsOf(op::logoutFirebase).size(), 1u);
            EXPECT_EQ(app().userData.firebaseId, c.road == "google" ? "g-1" : "f-1");
            EXPECT_TRUE(app().userData.playedSongs.empty()) << "the anonymous record is lost";
            EXPECT_EQ(app().getUserZirvo(), 250) << "the other account's balance";
            EXPECT_EQ(successes, 1);
            EXPECT_EQ(dones, 1);
            EXPECT_EQ(failures, 0);
        } else {
            EXPECT_EQ(app().userData.firebaseId, "anon-1");
            EXPECT_EQ(app().userData.idProvider, "Anonymous");
            EXPECT_EQ(app().userData.playedSongs.count("s"), 1u);
            EXPECT_TRUE(backend->argumentsOf(op::logoutFirebase).empty());
            EXPECT_EQ(successes + dones, 0);
            EXPECT_EQ(failures, 1) << "ended where it began";
            // Only "No" logs out, and only of the road's own provider: "google popup no" gives one
            // logoutGoogle and no social log-out, the back key neither.
            EXPECT_EQ(googleLogouts, c.answer == 1 && c.road == "google" ? 1u : 0u);
            EXPECT_EQ(socialLogout, c.answer == 1 && c.road == "social");
        }
        EXPECT_EQ(dialogs.size(), 1u);
        EXPECT_FALSE(indicatorUp);
    }
}

// An error that does not name the profile's owner is a failed log-in: it
// never offers to switch accounts.
TEST_F(SignInTest, ASocialErrorWithoutTheOwnerIsAFailedLogIn) {
    // The record decides which one is used: "none" signs in with the first operation, "anonymous"
    // links with the second.
    backend->answer(op::authFirebaseWithFacebook, {{"isError", true}});
    backend->answer(op::linkAnonymousWithFacebook, {{"isError", true}});
    for (const std::string who : {"none", "anonymous"}) {
        SCOPED_TRACE(who);
        store(who);
        dialogs.clear();
        successes = dones = failures = 0;
        start("social");
        EXPECT_FALSE(indicatorUp);
        if (who == "none") {
            // Nobody stored: the query error, then the way back.
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].message, FirebaseBridge::queryError);
            EXPECT_EQ(failures, 0) << "only once the dialog has gone";
            // Closing the dialog leads back just as its button does, which the loop below answers
            // with 1.
            dialogs[0].answer(0);
            EXPECT_EQ(failures, 1);
            EXPECT_FALSE(app().userData.firebaseId);
        } else {
            // A stored player goes on, refreshed.
            EXPECT_TRUE(dialogs.empty());
            EXPECT_EQ(app().userData.firebaseId, "anon-1");
            // The failed link leaves the anonymous player signed in, so the road ends in success
            // and its refresh completes.
            EXPECT_EQ(successes, 1);
            EXPECT_EQ(dones, 1);
            EXPECT_EQ(failures, 0);
        }
    }
    // A failed social log-in of the SDK, and a Google error, end alike.
    for (const std::string road : {"google", "social"}) {
        SCOPED_TRACE(road);
        backend->answer(op::loginGoogle, {{"isError", true}});
        store("none");
        dialogs.clear();
        failures = 0;
        if (road == "social") {
            // An SDK that has not started fails at once.
            class Idle final : public SocialSdk {
              public:
                void setListener(Listener) override {}
                // The listener is dropped and log-in does nothing, so the failure has to come from
                // this false alone.
                bool isActive() const override { return false; }
                std::optional<std::string> currentAccessToken() const override { return {}; }
                void login(const std::vector<std::string>&) override {}
                void logout() override {}
                void request(std::uint64_t, const std::string&, const std::string&) override {}
                void showDialog(const std::string&, const json&) override {}
            };
            // The manager in use was made for the simulated network; the reset lets the next get()
            // take the idle SDK.
            FacebookV4Manager::reset();
            setSocialSdkPlugin(std::make_shared<Idle>());
            engine::System::get().set(engine::Capability::SocialSdk, true);
        }
        start(road);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].message, FirebaseBridge::queryError);
        dialogs[0].answer(1);
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(indicatorUp);
    }
}

// A social profile whose e-mail a Google account holds: "YES" keeps the
// social log-in for the next Google sign-in, which sends it once.
TEST_F(SignInTest, TheEmailDialogJoinsTheSocialLogInToTheNextGoogleSignIn) {
    // The same error and owner as for linking, but on the plain sign-in: nobody is stored, so the
    // e-mail dialog comes instead of the popup.
    backend->answer(op::authFirebaseWithFacebook, {{"isError", true}, {"linkedUser", owner}});
    for (int answer : {2, 1, 0}) {
        SCOPED_TRACE(answer);
        store("none");
        // Both belong to the application and last from one pass to the next, so they are cleared
        // by hand.
        app().waitForSignInGoogle.reset();
        app().skipLoading = false;
        backend->calls.clear();
        dialogs.clear();
        logs.clear();
        failures = 0;
        start("social");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, FirebaseBridge::emailLinkedTitle);
        EXPECT_EQ(dialogs[0].message, FirebaseBridge::emailLinkedMessage);
        dialogs[0].answer(answer);
        // The back key ends the road as a failure where it stands; both buttons restart the game
        // instead, so they report none.
        if (answer == 0) {
            EXPECT_EQ(failures, 1);
            EXPECT_FALSE(app().skipLoading);
            continue;
        }
        EXPECT_TRUE(app().skipLoading) << "the game restarts at the sign-in scene";
        EXPECT_EQ(failures, 0);
        if (answer == 1) {
            EXPECT_TRUE(logged("FacebookV4Manager: logout"));
            EXPECT_FALSE(app().waitForSignInGoogle);
            continue;
        }
        ASSERT_TRUE(app().waitForSignInGoogle);
        EXPECT_EQ(app().waitForSignInGoogle->facebookId, socialId());
        EXPECT_EQ(backend->argumentsOf(op::logoutFirebase).size(), 1u);

        // The player then chooses Google: the waiting log-in goes with it,
        // once; a later Google sign-in links nothing.
        bridge().loginGoogle();
        bridge().loginGoogle();
        auto sent = backend->argumentsOf(op::loginGoogle);
        ASSERT_EQ(sent.size(), 2u);
        // The link argument goes alone, without linkWithAnonymous; the scripted backend then
        // answers with googleResult.
        EXPECT_EQ(sent[0], json({{"linkWithFacebook",
                                  {{"token", nullptr},
                                   {"facebookId", socialId()},
                                   {"displayName", socialName()}}}}));
        // By now the record is Google's, so the flag is false and the call has nothing to link.
        EXPECT_EQ(sent[1], json({{"linkWithAnonymous", false}}));
        EXPECT_FALSE(app().waitForSignInGoogle);
        EXPECT_EQ(app().userData.idProvider, "Google");
    }
}

TEST_F(SignInTest, TheDeviceLookupAndTheLogOuts) {
    backend->answer(op::getLastUserForDevice, {{"result", owner}});
    std::vector<BackendReply> replies;
    bridge().getLastUserForDevice([&](const BackendReply& r) { replies.push_back(r); });
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].result, owner);
    EXPECT_EQ(backend->argumentsOf(op::getLastUserForDevice), std::vector<json>{engine::System::get().deviceId()});
    EXPECT_EQ(indicatorTexts, std::vector<std::string>{"Loading..."});
    EXPECT_FALSE(indicatorUp);

    // Without a device id: an error at once, no indicator, nothing asked.
    auto& device = zirvo::deviceForUpdate();
    // A copy of the shared device settings. They go back right after the call, before any check
    // that could end the test early and leave them changed.
    const auto saved = device;
    device.android = true;
    device.androidApiLevel = 23;
    // On Android at API level 23 the bridge gets no device id without this permission.
    device.phonePermission = false;
    backend->calls.clear();
    indicatorTexts.clear();
    bridge().getLastUserForDevice([&](const BackendReply& r) { replies.push_back(r); });
    device = saved;
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[1].isError);
    EXPECT_TRUE(backend->calls.empty());
    EXPECT_TRUE(indicatorTexts.empty());

    // The log-out empties the record to the fresh one, saved.
    store("google");
    // Fields that a fresh record lacks, so the checks below can tell it from the stored one.
    app().userData.playedSongs["s"].easyScore = 5;
    app().userData.email = "a@b";
    bridge().logoutFirebase();
    EXPECT_FALSE(app().checkSignedInUser());
    EXPECT_EQ(app().getUserZirvo(), 100);
    EXPECT_TRUE(app().userData.playedSongs.empty());
    EXPECT_FALSE(app().userData.email);
    // Read back from the file, so the log-out has to save and not just clear memory.
    EXPECT_FALSE(savedUser().firebaseId);
    // The calls were cleared before the second lookup, so this counts the one log-out.
    EXPECT_EQ(backend->argumentsOf(op::logoutFirebase).size(), 1u);
}
