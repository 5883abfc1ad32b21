/*
 * Runs the game's score and leaderboard module against a scripted plugin, so that log-in, score
 * upload and list loading move on when the test answers them. A test calls the module, the
 * module's requests land in the fixture's plugin, and answer() passes an event back to the
 * listener left there. Tests that need the services install the plugin and switch the capability
 * on, then either walk through the log-in or let calls pile up before it. Records and cached lists
 * go through files, and reset() stands for a new run that starts from those files.
 */
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuxFixture.h"
#include "engine/net/TcpProbe.h"
#include "engine/system/Json.h"

using nlohmann::json;
using zirvo::GameNetworkFunction;

namespace {

// The game services as the test plays them: every call is recorded and waits
// for the test's answer.
class ScriptedGames final : public GameServicesPlugin {
  public:
    struct Call {
        std::string name;  // "init:<provider>", a request's name, or "show:<screen>"
        json params;
        // Empty for show(), and emptied again once answered, which is how answer() tells a waiting
        // call from a finished one.
        Listener listener;
    };
    void init(const std::string& provider, Listener listener) override {
        calls.push_back({"init:" + provider, {}, std::move(listener)});
    }
    void request(const std::string& name, const json& params, Listener listener) override {
        calls.push_back({name, params, std::move(listener)});
    }
    void show(const std::string& name, const json& params) override {
        calls.push_back({"show:" + name, params, {}});
    }
    // Answers the oldest unanswered call of that name.
    void answer(const std::string& name, GameServicesEvent e = {}) {
        // Oldest first, so two waiting calls of one name are answered in the order they were made.
        // Entries without a listener are passed over: a "show:" call has none from the start, an
        // answered call has lost its own.
        for (auto& c : calls)
            if (c.name == name && c.listener) {
                // The listener is moved out before it runs, because it may make the module issue
                // its next request, which grows the vector and can leave c dangling. Nothing
                // touches c or the loop afterwards. Without the exchange a second answer() of that
                // name would hit this same call again.
                auto listener = std::exchange(c.listener, {});
                listener(e);
                return;
            }
        ADD_FAILURE() << "no call " << name << " waits";
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.name);
        return out;
    }
    // Newest first, answered or not. The reference points into the vector, so use it before the
    // module makes another call.
    const Call& last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return *it;
        throw std::runtime_error("no call " + name);
    }
    std::vector<Call> calls;
};

class GameServicesTest : public AuxTest {
  protected:
    void SetUp() override {
        AuxTest::SetUp();
        // The connection check probes the fixture's own server, so the module counts as online
        // until a test points probePort elsewhere.
        changeSettings([this](OlderBackendSettings& s) {
            s.gameServices.probeHost = "127.0.0.1";
            s.gameServices.probePort = server.port();
        });
    }
    ScriptedGames& useGames() {
        // Both are needed: with the plugin alone the module makes no request at all, as
        // WithoutGameServicesOnlyTheLocalRecordWorks shows.
        setGameServicesPlugin(games);
        engine::System::get().set(engine::Capability::GameServices, true);
        return *games;
    }
    GameNetworkFunction& module() { return GameNetworkFunction::get(); }
    // Set-up through the Google road up to the local player.
    void connect() {
        // Needs useGames() first, or setup() sends nothing and the first answer() fails. The
        // Google order is init, login, local player, answered here in turn.
        ScriptedGames& g = *games;
        module().setup();
        g.answer("init:google");
        g.answer("login");
        g.answer("loadLocalPlayer", {.data = {{"alias", "Me"}, {"playerID", "p-me"}}});
        ASSERT_TRUE(module().isConnect);
        g.calls.clear();
    }
    json savedRecord() {
        auto loaded = zirvo::utils::loadData(GameNetworkFunction::recordFile, true);
        EXPECT_FALSE(loaded.modified.value_or(false));
        return loaded.record.value_or(json());
    }
    void writeRecord(const json& record) {
        zirvo::utils::saveData(record, GameNetworkFunction::recordFile, true);
    }
    static json scores(std::initializer_list<std::pair<const char*, int>> entries) {
        json list = json::array();
        for (auto [id, value] : entries)
            list.push_back({{"playerID", id}, {"value", value}});
        return list;
    }

    std::shared_ptr<ScriptedGames> games = std::make_shared<ScriptedGames>();
};

}  // namespace

TEST_F(GameServicesTest, WithoutGameServicesOnlyTheLocalRecordWorks) {
    setGameServicesPlugin(games);  // present, but the system has no game services
    // With the capability off, calls return false or an empty list at once, and callbacks are
    // dropped, not called with an error.
    EXPECT_FALSE(module().isAndroid());
    bool called = false;
    module().setup([&](const GameServicesEvent&) { called = true; });
    EXPECT_FALSE(module().submitHighScore(10, [&] { called = true; }));
    EXPECT_FALSE(module().getSimpleLeaderboardData(true, [&] { called = true; }));
    EXPECT_EQ(module().getLeaderboardData([&](auto&) { called = true; }), json::array());
    EXPECT_FALSE(module().showLeaderboard());
    EXPECT_FALSE(module().checkConnection(false));
    module().getFriendList([&](auto&) { called = true; });
    module().loadPlayerPhoto({}, [&] { called = true; });
    EXPECT_TRUE(games->calls.empty());
    EXPECT_FALSE(called);
    EXPECT_TRUE(alerts.empty());

    module().saveLocalRecord(40);
    EXPECT_EQ(module().getLocalRecord().record, 40);
    EXPECT_EQ(savedRecord(), json({{"hightScore", 40}}));
}

TEST_F(GameServicesTest, TheLocalRecordKeepsTheBestScore) {
    // A missing file leaves the record unset, and it is read again next time.
    EXPECT_FALSE(module().getLocalRecord().record);
    writeRecord({{"hightScore", 100}, {"uploadDone", false}});
    EXPECT_EQ(module().getLocalRecord().record, 100);

    // 90 is below 100, so the file stays as it is. With the second argument true the same 90
    // replaces 100 and sets uploadDone. The later 95 beats the stored 90, and uploadDone falls
    // back to false, since the new best has not been sent yet.
    module().saveLocalRecord(90);
    EXPECT_EQ(savedRecord(), json({{"hightScore", 100}, {"uploadDone", false}}));
    module().saveLocalRecord(90, true);
    EXPECT_EQ(module().getLocalRecord().record, 90);
    EXPECT_TRUE(module().getLocalRecord().uploadDone);
    EXPECT_EQ(savedRecord(), json({{"hightScore", 90}, {"uploadDone", true}}));
    module().saveLocalRecord(95);
    EXPECT_FALSE(module().getLocalRecord().uploadDone);
    EXPECT_TRUE(logged("GameNetworkFunction: saveLocalRecord 95"));

    // Numbers given as text are numbers.
    GameNetworkFunction::reset();
    writeRecord({{"hightScore", "250"}});
    EXPECT_EQ(module().getLocalRecord().record, 250);
}

TEST_F(GameServicesTest, ATamperedRecordWarnsOnceAndStartsAtZero) {
    writeRecord({{"hightScore", 5000}});
    std::string text = readDoc(GameNetworkFunction::recordFile);
    // Only the digits change and the length stays, so just the value no longer matches what was
    // saved. If the number were not stored as plain text, find() would return npos and replace()
    // would throw.
    text.replace(text.find("5000"), 4, "9999");
    writeDoc(GameNetworkFunction::recordFile, text);

    EXPECT_EQ(module().getLocalRecord().record, 0);
    // The second read must find the zeroed record without raising another alert; checking the old
    // file again would make alerts.size() 2.
    EXPECT_EQ(module().getLocalRecord().record, 0);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Warning");
    EXPECT_EQ(alerts[0].message, "You modified the HighScore, all your record will be deleted!");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Close"});
    EXPECT_EQ(savedRecord(), json({{"hightScore", 0}}));

    // The next run reads the rewritten file without a warning.
    GameNetworkFunction::reset();
    EXPECT_EQ(module().getLocalRecord().record, 0);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(GameServicesTest, CallsBeforeLogInWaitThroughAFailedInit) {
    ScriptedGames& g = useGames();
    writeRecord({{"hightScore", 120}});
    // true means accepted, not sent: nobody is logged in yet, so the submission is held and starts
    // the set-up.
    EXPECT_TRUE(module().submitHighScore(120));
    EXPECT_EQ(module().getLeaderboardData(), json::array());        // the cached list meanwhile
    EXPECT_EQ(g.names(), std::vector<std::string>{"init:google"});  // one set-up for both

    g.answer("init:google", {.isError = true, .errorMessage = "Service Disabled"});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Google Game Service Error");
    EXPECT_EQ(alerts[0].message, "Please enable Google Play Service for using leader board");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Close"});
    EXPECT_FALSE(module().isConnect);

    // The next set-up takes the other provider, straight to the local player.
    int setUp = 0;
    // showLeaderboard() joins the two calls still held from before the failure, and setup() below
    // shares the same attempt: the list of names has a single "init:gamecenter".
    EXPECT_TRUE(module().showLeaderboard());
    module().setup([&](const GameServicesEvent& e) {
        ++setUp;
        EXPECT_EQ(e.data["alias"], "Me");
    });
    g.answer("init:gamecenter");
    g.answer("loadLocalPlayer", {.data = {{"alias", "Me"}, {"playerID", "p-me"}}});
    EXPECT_EQ(setUp, 1);
    EXPECT_EQ(module().alias(), "Me");
    EXPECT_EQ(module().playerID(), "p-me");
    // Held calls go out once the local player is known, in the order they were made: score, list,
    // board. There is no "login" here, as this provider goes from init to loadLocalPlayer.
    EXPECT_EQ(g.names(),
              (std::vector<std::string>{"init:google", "init:gamecenter", "loadLocalPlayer",
                                        "setHighScore", "loadScores", "show:leaderboards"}));
    EXPECT_EQ(g.last("setHighScore").params,
              json({{"localPlayerScore", {{"category", "CgkI-leaderboard-1"}, {"value", 120}}}}));
    EXPECT_EQ(g.last("show:leaderboards").params, json({{"category", "CgkI-leaderboard-1"}}));

    // A failed init without a message, and a failed local player, wait again.
    GameNetworkFunction::reset();
    g.calls.clear();
    alerts.clear();
    // This one call has to outlive a failed init and a failed local player; it goes out as
    // "loadFriends" on the third attempt.
    module().getFriendList([](auto&) {});
    g.answer("init:google", {.isError = true});
    EXPECT_EQ(alerts.at(0).message, "Can not init Google Game Service");
    module().setup();
    g.answer("init:gamecenter");
    g.answer("loadLocalPlayer", {.isError = true, .errorMessage = "not signed in"});
    EXPECT_FALSE(module().isConnect);
    module().setup();
    // After a failed local player the provider stays gamecenter; it does not turn back to google.
    g.answer("init:gamecenter");
    g.answer("loadLocalPlayer", {.data = {{"playerID", "p-me"}}});
    EXPECT_EQ(g.names().back(), "loadFriends");
}

TEST_F(GameServicesTest, ASubmittedScoreIsMarkedOnlyAfterASuccessfulReply) {
    ScriptedGames& g = useGames();
    connect();
    writeRecord({{"hightScore", 100}});
    ASSERT_EQ(module().getLocalRecord().record, 100);
    int done = 0;
    // 120 is sent, but the record of 100 stays as it was.
    EXPECT_TRUE(module().submitHighScore(120, [&] { ++done; }));
    EXPECT_EQ(g.last("setHighScore").params["localPlayerScore"]["value"], 120);
    g.answer("setHighScore");
    // A successful reply marks the record only if the score sent is the one on record: 120 is not
    // 100, so value and flag stay. For 100 an error reply leaves the flag off, and a good one sets
    // it and saves the file.
    EXPECT_EQ(module().getLocalRecord().record, 100);
    EXPECT_FALSE(module().getLocalRecord().uploadDone);

    module().submitHighScore(100, [&] { ++done; });
    g.answer("setHighScore", {.isError = true, .errorMessage = "quota"});
    EXPECT_FALSE(module().getLocalRecord().uploadDone);
    module().submitHighScore(100, [&] { ++done; });
    g.answer("setHighScore");
    EXPECT_TRUE(module().getLocalRecord().uploadDone);
    EXPECT_EQ(savedRecord(), json({{"hightScore", 100}, {"uploadDone", true}}));
    // The callback tells that a reply came, not that it was a success: two good replies and one
    // error make 3.
    EXPECT_EQ(done, 3);
}

TEST_F(GameServicesTest, TheTopListIsAskedAtMostEveryMinute) {
    ScriptedGames& g = useGames();
    writeDoc(GameNetworkFunction::playersFile,
             json({{"p1", {{"name", "Ann"}, {"time", kStartSeconds - 100}}}}).dump());
    connect();
    int refreshed = 0;
    auto onCache = [&](const GameNetworkFunction::Cache& c) {
        ++refreshed;
        EXPECT_EQ(c.data.size(), 2u);
    };
    module().getLeaderboardData(onCache);
    EXPECT_EQ(g.last("loadScores").params["leaderboard"], json({{"category", "CgkI-leaderboard-1"},
                                                                {"playerScope", "Global"},
                                                                {"timeScope", "AllTime"},
                                                                {"range", {1, 10}}}));
    g.answer("loadScores", {.data = scores({{"p1", 900}, {"p2", 800}})});
    // Only the player whose name is older than a day (or new) is asked for,
    // and one player comes back as that player alone.
    EXPECT_EQ(g.last("loadPlayers").params, json({{"playerIDs", {"p2"}}}));
    g.answer("loadPlayers", {.data = {{"playerID", "p2"}, {"alias", "Bob"}}});
    EXPECT_EQ(refreshed, 1);
    const json expected = json::array({{{"playerID", "p1"}, {"value", 900}, {"name", "Ann"}},
                                       {{"playerID", "p2"}, {"value", 800}, {"name", "Bob"}}});
    EXPECT_EQ(module().cache().data, expected);

    // The names first, the list 10 ms later.
    EXPECT_EQ(engine::Json::parse(readDoc(GameNetworkFunction::playersFile)).value()["p2"],
              json({{"name", "Bob"}, {"time", kStartSeconds}}));
    EXPECT_TRUE(readDoc(GameNetworkFunction::cacheFile).empty());
    tick(10);
    EXPECT_EQ(engine::Json::parse(readDoc(GameNetworkFunction::cacheFile)).value(),
              json({{"time", kStartSeconds}, {"data", expected}}));

    // 30 s later: the cached list, no request, no callback.
    engine::WallClock::step(30);
    g.calls.clear();
    EXPECT_EQ(module().getLeaderboardData(onCache), expected);
    EXPECT_TRUE(g.calls.empty());
    EXPECT_EQ(refreshed, 1);

    // A minute on it asks again; an error reply keeps the list.
    engine::WallClock::step(31);
    // 30 + 31 = 61 s since the list was loaded, past the minute. The callback still runs on the
    // error reply and gets the old list, which is why refreshed reaches 2.
    module().getLeaderboardData(onCache);
    g.answer("loadScores", {.isError = true});
    EXPECT_EQ(module().cache().data, expected);
    EXPECT_EQ(refreshed, 2);

    // The next run starts from the files.
    GameNetworkFunction::reset();
    EXPECT_EQ(module().cache().data, expected);
    EXPECT_EQ(module().names().at("p2").name, "Bob");
}

TEST_F(GameServicesTest, TodaysBestAndThePhoto) {
    ScriptedGames& g = useGames();
    connect();
    int done = 0;
    EXPECT_TRUE(module().getSimpleLeaderboardData(true, [&] { ++done; }));
    EXPECT_EQ(g.last("loadScores").params["leaderboard"]["timeScope"], "Today");
    EXPECT_EQ(g.last("loadScores").params["leaderboard"]["range"], json({1, 2}));
    g.answer("loadScores", {.data = scores({{"p1", 640}, {"p2", 10}})});
    // Of 640 and 10 the 640 is kept; an empty list later sets 0 instead of leaving the 640
    // standing.
    EXPECT_EQ(module().todayHighScore, 640);
    module().getSimpleLeaderboardData(false, [&] { ++done; });
    g.answer("loadScores", {.data = json::array()});
    EXPECT_EQ(module().todayHighScore, 0);
    EXPECT_EQ(done, 2);

    auto photo = engine::Rect::create(10, 10);
    module().loadPlayerPhoto({}, [&] { ++done; });
    // An empty argument falls back to the logged-in player's own id, "p-me" from connect(), and to
    // the small size.
    EXPECT_EQ(g.last("loadPlayerPhoto").params, json({{"playerID", "p-me"}, {"size", "Small"}}));
    g.answer("loadPlayerPhoto", {.photo = photo});
    EXPECT_EQ(done, 3);
    EXPECT_EQ(photo->x, 200);
    EXPECT_EQ(photo->y, 200);
}

TEST_F(GameServicesTest, TheProbeTellsAListeningPortFromAClosedOne) {
    EXPECT_TRUE(engine::tcpProbe("127.0.0.1", server.port(), 1000));
    int closedPort = 0;
    {
        // Starting a server and letting it go gives a port number that was free a moment ago and
        // has no listener now, without fixing a number that some machine might use.
        RecordingServer gone;
        closedPort = gone.port();
    }
    EXPECT_FALSE(engine::tcpProbe("127.0.0.1", closedPort, 1000));
    EXPECT_FALSE(engine::tcpProbe("127.0.0.1/x", server.port(), 1000));
    EXPECT_FALSE(engine::tcpProbe("127.0.0.1", 0, 1000));

    useGames();
    EXPECT_TRUE(module().checkConnection(false));
    // Takes effect on the module already in use, so the port is read when the check runs, not kept
    // from before.
    changeSettings([&](OlderBackendSettings& s) { s.gameServices.probePort = closedPort; });
    EXPECT_FALSE(module().checkConnection(true));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(module().checkConnection(false));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "No intenet conection, please check and try again!");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Close"});

    // Offline, a submission and the board are refused before any set-up.
    EXPECT_FALSE(module().submitHighScore(10, {}, true));
    EXPECT_FALSE(module().showLeaderboard());
    EXPECT_FALSE(module().getSimpleLeaderboardData(true));
    // With the closed port still set, none of the three calls got as far as "init:google", unlike
    // submitHighScore() in the test with held calls, which was given no third argument.
    EXPECT_TRUE(games->calls.empty());
}
