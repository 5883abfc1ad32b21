/*
 * Tests what the analytics events hand to the backend. Without a cloud backend an event leaves
 * only a log line; with the scripted one its recorded arguments are compared. Scene entries take
 * another path: they are reported through a hook on newly made scenes, so the order of making
 * scenes and first getting the module matters.
 */
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/testing/Harness.h"

using nlohmann::json;
namespace op = backendop;

namespace {

class AnalyticsTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        harness = std::make_unique<engine::testing::Harness>();
        for (const char* name : {"LoginScene", "menu.SongBookScene", "ResultScene"})
            Storyboard::get().registerScene(name,
                                            [] { return std::make_shared<StoryboardScene>(); });
    }
    void TearDown() override {
        harness.reset();
        OnlineTest::TearDown();
    }
    // Songs and other apps are reported through the same operation, so the content type in
    // argument 0 picks out the scene entries and argument 1 is the name sent.
    std::vector<json> scenesSent(const ScriptedBackend& b) {
        std::vector<json> out;
        for (const auto& a : b.argumentsOf(op::logEventSelectContent))
            if (a.at(0) == "SCENE") out.push_back(a.at(1));
        return out;
    }
    std::unique_ptr<engine::testing::Harness> harness;
};

}  // namespace

TEST_F(AnalyticsTest, WithoutACloudBackendEveryEventOnlyLogs) {
    auto& a = zirvo::Analytics::get();
    struct Case {
        std::function<void()> send;
        const char* operation;
    };
    const Case cases[] = {
        {[&] { a.tutorialBegin(); }, op::logEventTutorialBegin},
        {[&] { a.tutorialComplete(); }, op::logEventTutorialComplete},
        {[&] { a.selectSong("abcHard"); }, op::logEventSelectContent},
        {[&] { a.buySong("abc", 20); }, op::logEventSpendMoney},
        {[&] { a.setUserProperty("k", "v"); }, op::setUserProperty},
    };
    for (const auto& c : cases) {
        // Cleared so that only a line logged by this case can satisfy the check.
        logs.clear();
        c.send();
        EXPECT_TRUE(logged(std::string("call firebase function: ") + c.operation)) << c.operation;
    }
}

TEST_F(AnalyticsTest, EventsCarryTheirContentTypes) {
    auto backend = useScriptedBackend();
    auto& a = zirvo::Analytics::get();
    a.selectSong("abcHard");
    a.openMoreApp("store.one");
    a.openMoreAppAtQuit("store.two");
    a.buySong("abc", 20);
    EXPECT_EQ(
        backend->argumentsOf(op::logEventSelectContent),
        (std::vector<json>{
            {"SONG", "abcHard"}, {"MORE_APP", "store.one"}, {"MORE_APP_AT_QUIT", "store.two"}}));
    EXPECT_EQ(backend->argumentsOf(op::logEventSpendMoney),
              std::vector<json>{json::array({"abc", "ZIRVO", 20})});
}

TEST_F(AnalyticsTest, ScenesMadeAfterItLoadsReportEveryEntry) {
    auto backend = useScriptedBackend();
    std::vector<std::string> earlierHook;
    // Set before the module is first got, so that the module has to keep this hook running beside
    // its own.
    Storyboard::get().setNewSceneHook([&](StoryboardScene&) { earlierHook.push_back("made"); });

    auto& board = Storyboard::get();
    board.gotoScene("LoginScene");  // made before the module: never reports
    zirvo::Analytics::get();
    board.gotoScene("menu.SongBookScene");
    board.gotoScene("LoginScene");
    // The analyticsName parameter takes the place of the scene's own name. In both kinds of name
    // only the part after the dot is sent: "x.Results" gives "Results".
    board.gotoScene("ResultScene", {.params = {{"analyticsName", "x.Results"}}});
    board.gotoScene("menu.SongBookScene");  // kept alive, entered again
    harness->advance(100);

    EXPECT_EQ(scenesSent(*backend),
              (std::vector<json>{"SongBookScene", "Results", "SongBookScene"}));
    // Three scenes were made, one of them before the module; the two later entries into existing
    // scenes make nothing new.
    EXPECT_EQ(earlierHook.size(), 3u);  // the previous hook still runs
}
