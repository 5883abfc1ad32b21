/*
 * Checks the life of scenes on the storyboard: which events they get and in what order, who else
 * hears them, and when a scene object is kept or made anew. Two scenes named A and B write each
 * event as a line of text into a log owned by the fixture, and the tests compare that log or ask
 * the storyboard for its state. Transitions run on the harness's clock, so their later events need
 * time to be advanced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/testing/Harness.h"
#include "frame/Storyboard.h"

namespace {

// Records every event it gets, through its own operations.
class Recorder : public StoryboardScene {
  public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void createScene(const StoryboardEvent& e) override { note(e); }
    void willEnterScene(const StoryboardEvent& e) override { note(e); }
    void enterScene(const StoryboardEvent& e) override { note(e); }
    void exitScene(const StoryboardEvent& e) override { note(e); }
    void didExitScene(const StoryboardEvent& e) override { note(e); }
    void destroyScene(const StoryboardEvent& e) override { note(e); }

  private:
    // Writes scene, event, phase and song, leaving out what is empty or missing: "B willEnterScene
    // will s1", but "A createScene".
    void note(const StoryboardEvent& e) {
        std::string line = e.sceneName + " " + e.name;
        if (!e.phase.empty()) line += " " + e.phase;
        if (e.params.is_object() && e.params.contains("song"))
            line += " " + e.params["song"].get<std::string>();
        log_.push_back(line);
    }
    // Refers to the fixture's log, so lines stay readable after the scene that wrote them is gone.
    std::vector<std::string>& log_;
};

class StoryboardTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        harness = std::make_unique<engine::testing::Harness>();
        // The makers hold this fixture's address. The base class's TearDown resets the storyboard
        // while the fixture still exists.
        for (const char* name : {"A", "B"})
            Storyboard::get().registerScene(name,
                                            [this] { return std::make_shared<Recorder>(log); });
    }
    void TearDown() override {
        harness.reset();
        GameTest::TearDown();
    }
    Storyboard& board() { return Storyboard::get(); }
    std::unique_ptr<engine::testing::Harness> harness;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(StoryboardTest, ScenesGetTheSixEventsUnderTheirOwnNames) {
    ASSERT_TRUE(board().gotoScene("A"));
    ASSERT_TRUE(
        board().gotoScene("B", {.effect = "slideLeft", .time = 300, .params = {{"song", "s1"}}}));
    EXPECT_EQ(board().getCurrentSceneName(), "B");
    // Runs the whole 300 ms of the transition, so that its "did" events are in the log before A is
    // removed. The new scene is created and announced before the old one begins to leave, and only
    // B's events carry the song.
    harness->advance(300);
    ASSERT_TRUE(board().removeScene("A"));

    EXPECT_EQ(log, (std::vector<std::string>{
                       "A createScene", "A willEnterScene will", "A enterScene did",
                       "B createScene s1", "B willEnterScene will s1", "A exitScene will",
                       "A didExitScene did", "B enterScene did s1", "A destroyScene"}));
    EXPECT_EQ(board().getPrevious(), "A");
    EXPECT_EQ(board().getScene("A"), nullptr);
    EXPECT_NE(board().getScene("B"), nullptr);
}

TEST_F(StoryboardTest, OutsideListenersHearEveryEventAfterTheScene) {
    std::vector<std::string> heard;
    // The hook must be set before the first gotoScene, since it is called for a scene when that is
    // made.
    board().setNewSceneHook([&](StoryboardScene& scene) {
        scene.sceneEvents.connect([&](const StoryboardEvent& e) {
            if (e.name == "enterScene") heard.push_back(e.sceneName);
        });
    });
    board().gotoScene("A");
    board().gotoScene("B");
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B"}));
}

TEST_F(StoryboardTest, PurgeKeepsTheSceneObjectRemoveDoesNot) {
    board().gotoScene("A");
    board().gotoScene("B");
    // Holding the old object also keeps its address in use, so the comparison at the end cannot be
    // fooled by a new scene made at the same place.
    auto a = board().getScene("A");
    ASSERT_TRUE(board().purgeScene("A"));
    EXPECT_EQ(board().getScene("A"), a);
    EXPECT_EQ(a->view(), nullptr);
    log.clear();
    board().gotoScene("A");
    EXPECT_EQ(board().getScene("A"), a);
    EXPECT_EQ(log.front(), "A createScene") << "a purged scene is created again";

    // B is shown first, so that A is not the current scene when it is removed.
    board().gotoScene("B");
    board().removeScene("A");
    board().gotoScene("A");
    EXPECT_NE(board().getScene("A"), a) << "a removed scene is made anew";
}

// An unknown name fails and enters nothing, while an unknown effect does not stop the scene from
// being entered. A scene already shown answers false.
TEST_F(StoryboardTest, UnknownScenesAndEffects) {
    EXPECT_FALSE(board().gotoScene("Nowhere"));
    EXPECT_TRUE(board().gotoScene("A", {.effect = "spin"}));
    EXPECT_EQ(board().getCurrentSceneName(), "A");
    EXPECT_FALSE(board().gotoScene("A")) << "the scene shown is not entered again";
}
