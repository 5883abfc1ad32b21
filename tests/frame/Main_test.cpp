/*
 * Boots the whole game on a simulated window and checks what start-up leaves behind: log order,
 * first scene, sky, instance lock, removed leftovers, screen metrics, key and touch routing, push
 * and notifications. The fixture makes a 960x640 window but boots nothing, so a test can first
 * prepare files, options or plug-ins. The harness owns the app that the game runs on, so a game is
 * always destroyed before its harness. Results are read mostly from global singletons and the
 * captured log, which is why tests that loop over cases reset them between rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/device.h"
#include "engine/testing/Harness.h"
#include "frame/Main.h"
#include "frame/config.h"

using nlohmann::json;

namespace {

// A scene that takes the back key as a test asks, and counts taps.
class MenuScene : public StoryboardScene {
  public:
    void createScene(const StoryboardEvent&) override {
        // The pad is far larger than the 960x640 content, so taps in the letterbox bars, such as x
        // = -150, reach it too.
        auto pad = engine::Rect::create(2000, 2000);
        pad->addTouchListener([this](engine::TouchEvent& t) {
            if (t.phase == engine::TouchPhase::Began) ++taps;
            return true;
        });
        view()->insert(pad);
    }
    int taps = 0;
};

// Stands in for a real push service: it joins the arguments of Init as "appId|sender" and keeps
// the handler, so a test can deliver a notification itself by calling it.
class RecordingPush : public PushPlugin {
  public:
    void Init(const std::string& appId, const std::string& sender,
              NotificationHandler handler) override {
        calls.push_back(appId + "|" + sender);
        this->handler = std::move(handler);
    }
    std::vector<std::string> calls;
    NotificationHandler handler;
};

// Holds one window and at most one running game. Tests call boot() themselves, and may call it
// again to restart the game in the same window.
class Startup : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        start(960, 640);
    }
    // A window of that size made as the game's configuration makes it.
    void start(int width, int height) {
        // The game was built on the old harness's app, so it goes first; the other order would
        // leave it with a dangling app.
        game.reset();
        harness.reset();
        harness = std::make_unique<engine::testing::Harness>(engine::testing::HarnessConfig{
            .width = width, .height = height, .fixContentAtStart = appConfig().fixContentAtStart});
    }
    // Game and harness go before the base class empties the singletons, so that no running game is
    // left to use them.
    void TearDown() override {
        game.reset();
        harness.reset();
        GameTest::TearDown();
    }
    // The game before goes first: it holds the documents folder's lock.
    void boot(StartOptions options = {}) {
        // Assignment alone would not do: make_unique would build the new game while the old one
        // still existed and held the lock.
        game.reset();
        game = std::make_unique<Main>(harness->app(), wireGame(options));
    }

    // Registers and enters the scene in one go. The cast gives null if the storyboard holds no
    // such scene, so a caller that relies on it should assert first.
    std::shared_ptr<MenuScene> enterMenu() {
        Storyboard::get().registerScene("Menu", [] { return std::make_shared<MenuScene>(); });
        Storyboard::get().gotoScene("Menu");
        return std::dynamic_pointer_cast<MenuScene>(Storyboard::get().getScene("Menu"));
    }

    // A line that is not in the log gives logs.size(), not an error. Compare the result with
    // logs.size() before using it as a position.
    std::size_t indexOf(const std::string& line) const {
        return static_cast<std::size_t>(std::find(logs.begin(), logs.end(), line) - logs.begin());
    }

    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<Main> game;
};

}  // namespace

TEST_F(Startup, BootsInOrderAndEntersTheFirstScene) {
    // Drops what set-up has logged, so the positions below belong to this boot alone.
    logs.clear();
    boot();

    const std::string rule = "--------------device info-----------";
    const auto start = indexOf("------------- START --------------");
    const auto firstRule = indexOf(rule);
    const auto width = indexOf("nativeWidth=960");
    // Finds the closing rule by searching from the end. base() of a reverse iterator points one
    // past the element found, hence the - 1: a rule at index 7 gives base 8 and so 7. If the rule
    // were printed only once, lastRule would equal firstRule and the width could not lie between
    // them.
    const auto lastRule = static_cast<std::size_t>(
        std::find(logs.rbegin(), logs.rend(), rule).base() - logs.begin() - 1);
    // Shows that the start line was found at all; indexOf would give logs.size() otherwise.
    ASSERT_LT(start, logs.size());
    EXPECT_LT(start, firstRule);
    EXPECT_LT(firstRule, width);
    EXPECT_LT(width, lastRule);
    EXPECT_TRUE(logged("nativeHeight=640"));

    EXPECT_TRUE(zirvo::ZirvoUtils::loaded());
    EXPECT_FALSE(debugMode);
    EXPECT_FALSE(zirvo::printEnabled()) << "a release build is silent after start-up";
    EXPECT_EQ(Storyboard::get().getCurrentSceneName(), "LoginScene");
    auto scene = Storyboard::get().getScene("LoginScene");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->view(), nullptr);
    EXPECT_EQ(scene->view()->numChildren(), 0u) << "no backdrop of its own: the sky shows";

    // The sky, in its upper view, is the backmost object of the stage.
    const auto& sky = Application::get().sky;
    ASSERT_NE(sky, nullptr);
    ASSERT_GT(harness->stage().backdrop()->numChildren(), 0u);
    EXPECT_EQ(harness->stage().backdrop()->child(0), sky);
    // In the upper view the background group is moved down by 640, the height that wireGame gives
    // the sky.
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 640);
    EXPECT_NE(sky->images.count("bgupper"), 0u);

    // Printing is off by now, so a key press must leave no line in the log.
    harness->pressKey("back");
    harness->advance(100);
    EXPECT_FALSE(logged("press key: back"));
}

// Another game holding this documents folder (here: its lock, taken as that
// game would): this one says so, starts nothing, and quits once read.
TEST_F(Startup, ASecondGameOnTheSameSavesSaysSoAndQuits) {
    // The name has the form of a leftover that a normal start deletes. Its survival shows that a
    // game refused the lock does not tidy the folder either.
    writeDoc(".User.data.tmp-Ab12Cd", "half a save");
    {
        // The lock lives as long as this block, and the refused game is destroyed inside it,
        // before the folder becomes free.
        engine::InstanceLock other(docs / Main::lockFile);
        ASSERT_EQ(other.outcome(), engine::InstanceLock::Outcome::Held);
        boot();
        EXPECT_FALSE(game->started());
        const auto& alert = engine::NativeServices::get().lastAlert();
        ASSERT_TRUE(alert.has_value());
        EXPECT_EQ(alert->title, Main::alreadyRunningTitle);
        EXPECT_EQ(alert->message, Main::alreadyRunningMessage);
        harness->advance(20);
        EXPECT_TRUE(engine::NativeServices::get().exitRequested());
        EXPECT_EQ(Storyboard::get().getCurrentSceneName(), "") << "no scene entered";
        EXPECT_EQ(readDoc(".User.data.tmp-Ab12Cd"), "half a save") << "the other game's file";
        game.reset();
    }
    // Once the folder is free, a game starts there; it holds the lock while it runs.
    engine::NativeServices::reset();
    // The alert and the exit request of the refused game were cleared just before, so this start
    // begins without them.
    boot();
    EXPECT_TRUE(game->started());
    // A probe: the temporary lock lasts only for this expression. Busy means that somebody else
    // has the folder, Held that the probe itself got it, so the same check after game.reset()
    // shows that the game gave its lock back.
    EXPECT_EQ(engine::InstanceLock(docs / Main::lockFile).outcome(),
              engine::InstanceLock::Outcome::Busy);
    game.reset();
    EXPECT_EQ(engine::InstanceLock(docs / Main::lockFile).outcome(),
              engine::InstanceLock::Outcome::Held);
}

// Files a crash left half written go at start-up; everything else stays.
TEST_F(Startup, UnfinishedFilesOfACrashAreRemoved) {
    // Writing the files below needs these folders, and the game has not yet run to make them.
    for (const char* folder : Application::downloadFolders)
        ASSERT_TRUE(engine::Files::makeDirectories(docs / folder).ok());
    // These names have both a leading dot and an ending that marks unfinished work: .tmp- with
    // some characters, .incoming or .part.
    const std::vector<std::string> leftovers = {".User.data.tmp-Ab12Cd", "songs/.s1.3.incoming",
                                                "cover/.a_cover.jpg.0f3c9a1b2d4e5f60.part",
                                                "avatars/.g1_avatar.jpg.tmp-x9Y8z7"};
    // Near misses that must stay. songs/.hidden has the dot but no such ending; tmp-notes and
    // avatars/a.part have a marker but no dot. The others are ordinary finished files.
    const std::vector<std::string> kept = {"User.data",     "User.data.rejected", "songs/s1",
                                           "songs/.hidden", "cover/a_cover.jpg",  "tmp-notes",
                                           "avatars/a.part"};
    for (const auto& name : leftovers)
        writeDoc(name, "x");
    for (const auto& name : kept)
        writeDoc(name, "x");
    boot();
    for (const auto& name : leftovers)
        EXPECT_FALSE(engine::Files::exists(docs / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(engine::Files::exists(docs / name)) << name;
}

// wireGame leaves testMode as it was given, so the switch reaches the game together with the full
// wiring. An empty scene name means that no scene was entered.
TEST_F(Startup, TheDeveloperSwitchSkipsTheFirstScene) {
    boot({.testMode = true});
    EXPECT_EQ(Storyboard::get().getCurrentSceneName(), "");
    EXPECT_EQ(Application::get().sky, nullptr) << "nor is the sky made";
    EXPECT_NE(game->push(), nullptr) << "push set-up runs either way";
}

// In each row deviceScale is the height over 640 and dp the height over 360. For 800x480 that is
// 480 / 640 = 0.75 and 480 / 360 = 1.3333333333333, compared as printed text with 14 significant
// digits.
TEST_F(Startup, TheScreenAtStartGivesTheContentAndTheDeviceMetrics) {
    struct Case {
        int w, h;
        const char *deviceScale, *dp;
        bool smartLayout;
    };
    const Case cases[] = {
        {800, 480, "deviceScale=0.75", "dp=1.3333333333333", true},
        {960, 640, "deviceScale=1", "dp=1.7777777777778", false},
        {1280, 800, "deviceScale=1.25", "dp=2.2222222222222", true},
        {1920, 1080, "deviceScale=1.6875", "dp=3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The base class versions are named on purpose: Startup::SetUp would make a 960x640 window
        // again. start() then drops the game of the round before and makes the window of this
        // case.
        GameTest::TearDown();
        GameTest::SetUp();
        start(c.w, c.h);
        logs.clear();
        boot();
        EXPECT_TRUE(logged("nativeWidth=" + std::to_string(c.w)));
        EXPECT_TRUE(logged("nativeHeight=" + std::to_string(c.h)));
        EXPECT_TRUE(logged(c.deviceScale));
        EXPECT_TRUE(logged(c.dp));
        EXPECT_EQ(harness->app().contentWidth(), c.w);
        EXPECT_EQ(harness->app().contentHeight(), c.h);
        const auto& config = Application::get().config;
        EXPECT_FLOAT_EQ(config.contentWidth, c.w);
        EXPECT_FLOAT_EQ(config.contentHeight, c.h);
        EXPECT_EQ(zirvo::OrvidUI::currentProfile().smartLayout, c.smartLayout);
        // Without the smart layout the detected width is 960. The one row without it is also 960
        // wide, so there both readings agree.
        EXPECT_FLOAT_EQ(zirvo::OrvidUI::detectedWidth(), c.smartLayout ? c.w : 960);
    }
}

// The content keeps its 960x640 and is scaled by the smaller of the two window ratios; the visible
// area is the window divided by that scale. For 960x480 the scale is min(1, 0.75) = 0.75, so
// 1280x640 is visible and the left edge lies at -(1280 - 960) / 2 = -160. For 800x640 it is
// 0.8333, which gives 960x768 and a top edge of -64.
TEST_F(Startup, AResizeLetterboxesTheGameConfigAndBothBlockersFollow) {
    boot();
    // A reference, not a copy, so the checks after each resize read the current values.
    auto& config = Application::get().config;
    EXPECT_FLOAT_EQ(config.contentWidth, 960);
    EXPECT_FLOAT_EQ(config.contentHeight, 640);
    auto cover = harness->stage().overlay()->findByName("sceneTransitionBlocker");
    ASSERT_NE(cover, nullptr);

    float seenByLaterListener = 0;
    // Connected after boot, as a scene's listener would be. It stores the width it finds at that
    // moment, which shows whether the config was updated before later listeners ran.
    harness->app().resized.connect(
        [&](float, float) { seenByLaterListener = Application::get().config.contentWidth; });
    struct Case {
        int windowW, windowH;
        float visibleW, visibleH, originX, originY;
    };
    const Case cases[] = {
        {960, 480, 1280, 640, -160, 0},
        {800, 640, 960, 768, 0, -64},
        {480, 320, 960, 640, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        harness->resizeWindow(c.windowW, c.windowH);
        EXPECT_NEAR(config.contentWidth, c.visibleW, 1e-2);
        EXPECT_NEAR(config.contentHeight, c.visibleH, 1e-2);
        EXPECT_NEAR(config.originX, c.originX, 1e-2);
        EXPECT_NEAR(config.originY, c.originY, 1e-2);
        EXPECT_NEAR(seenByLaterListener, c.visibleW, 1e-2)
            << "config is current before scenes hear it";
        // The content and the device metrics stay as they were at start.
        EXPECT_EQ(harness->app().contentWidth(), 960);
        EXPECT_EQ(harness->app().contentHeight(), 640);
        EXPECT_DOUBLE_EQ(zirvo::device().deviceScale, 1);
        EXPECT_DOUBLE_EQ(zirvo::device().nativeWidth, 960);
        // Both blockers must span the visible area with its bars, not just the content; otherwise
        // touches in the bars would slip past them.
        for (const engine::ObjectPtr& blocker :
             {engine::ObjectPtr(touchBlocker()->rect()), cover}) {
            const engine::Bounds b = blocker->contentBounds();
            EXPECT_NEAR(b.xMin, c.originX, 1e-2) << blocker->name;
            EXPECT_NEAR(b.yMin, c.originY, 1e-2) << blocker->name;
            EXPECT_NEAR(b.width(), c.visibleW, 1e-2) << blocker->name;
            EXPECT_NEAR(b.height(), c.visibleH, 1e-2) << blocker->name;
        }
    }
}

// At 960x480 the visible area begins at x = -160. A layout built then must still be placed by the
// content, so that its parts do not move by the width of the bar.
TEST_F(Startup, ALayoutBuiltAfterAResizeLiesWhereItDidBefore) {
    boot();
    const zirvo::LayoutRequest sky{"Sky", {"Sky_hd", "Sky_sd"}};
    auto before = zirvo::OrvidUI::loadGUI(sky);
    ASSERT_NE(before, nullptr);
    harness->resizeWindow(960, 480);
    auto after = zirvo::OrvidUI::loadGUI(sky);
    ASSERT_NE(after, nullptr);
    EXPECT_FLOAT_EQ(after->x, 0);
    EXPECT_FLOAT_EQ(after->y, 0);
    EXPECT_FLOAT_EQ(after->xScale, 1);
    // An assertion, because the loop uses the indexes of one layout to reach into the other.
    ASSERT_EQ(before->numChildren(), after->numChildren());
    for (std::size_t i = 0; i < after->numChildren(); ++i) {
        const engine::Bounds a = before->child(i)->contentBounds(),
                             b = after->child(i)->contentBounds();
        SCOPED_TRACE(after->child(i)->name);
        EXPECT_NEAR(b.xMin, a.xMin, 1e-3);
        EXPECT_NEAR(b.yMin, a.yMin, 1e-3);
        EXPECT_NEAR(b.xMax, a.xMax, 1e-3);
        EXPECT_NEAR(b.yMax, a.yMax, 1e-3);
    }
}

// Each case arranges popups and scene, sends one key, and compares two things: whether the game
// reports the key as handled, and which callbacks ran, in order.
TEST_F(Startup, TheBackKeyGoesToTheLastPopupOrTheCurrentScene) {
    boot();
    auto menu = enterMenu();
    ASSERT_NE(menu, nullptr);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        engine::KeyPhase phase;
        std::string key;
        // The result of the key event: false leaves the key to the platform, true ends it here.
        bool handled;
        std::vector<std::string> reached;
    };
    // Declared before the cases because their arrange functions refer to it; it must live as long
    // as they do.
    std::vector<std::string> reached;
    auto popupA = engine::Group::create(), popupB = engine::Group::create();
    // Puts a popup on the list with a back-key operation of its own. The name is captured as a
    // pointer, which is enough here because string literals are passed.
    auto popupWithKey = [&](const engine::ObjectPtr& p, const char* name) {
        zirvo::showPopup().add(p, [&reached, name] { reached.push_back(name); });
    };
    auto sceneAnswers = [&](bool answer) {
        menu->onKeyEvent = [&reached, answer] {
            reached.push_back("scene");
            return answer;
        };
    };
    const std::vector<Case> cases = {
        {"a dialog on top takes it",
         [&] {
             sceneAnswers(true);
             popupWithKey(popupA, "dialog");
         },
         engine::KeyPhase::Up,
         "back",
         true,
         {"dialog"}},
        {"the last popup has none: the scene decides, the earlier popup is not asked",
         [&] {
             sceneAnswers(true);
             popupWithKey(popupA, "earlier");
             zirvo::showPopup().add(popupB);
         },
         engine::KeyPhase::Up,
         "back",
         true,
         {"scene"}},
        {"the press is swallowed without routing",
         [&] {
             sceneAnswers(true);
             popupWithKey(popupA, "dialog");
         },
         engine::KeyPhase::Down,
         "back",
         true,
         {}},
        {"a scene answering false leaves the key to the platform",
         [&] { sceneAnswers(false); },
         engine::KeyPhase::Up,
         "back",
         false,
         {"scene"}},
        {"a locked scene swallows it",
         [&] {
             sceneAnswers(false);
             menu->lockBack = true;
         },
         engine::KeyPhase::Up,
         "back",
         true,
         {}},
        {"a scene without a back-key operation swallows it",
         [] {},
         engine::KeyPhase::Up,
         "back",
         true,
         {}},
        {"other keys are not handled",
         [&] { sceneAnswers(true); },
         engine::KeyPhase::Up,
         "a",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene and two popups, so popups, scene operation and lock are put
        // back before each is arranged. Without this the lock of one case would swallow the key in
        // the next.
        zirvo::showPopup().clear();
        menu->onKeyEvent = nullptr;
        menu->lockBack = false;
        reached.clear();
        c.arrange();
        EXPECT_EQ(harness->key(c.key, c.phase), c.handled);
        EXPECT_EQ(reached, c.reached);
    }

    // With no current scene the key is swallowed.
    zirvo::showPopup().clear();
    Storyboard::get().removeScene("Menu");
    EXPECT_TRUE(harness->key("back", engine::KeyPhase::Up));
}

// Taps at the same points with the blocker up and down, so a changed count can come only from the
// blocker. Counts that stay put prove that it took the touch.
TEST_F(Startup, TheTouchBlockerSwallowsTouchesWhileRaised) {
    boot();
    auto menu = enterMenu();
    auto* blocker = touchBlocker();
    ASSERT_NE(blocker, nullptr);
    // The top layer lies above the overlay, which is how the blocker covers objects that join the
    // overlay later.
    EXPECT_EQ(blocker->group()->parent(), harness->stage().top());
    EXPECT_FALSE(blocker->text()->isVisible);

    harness->tap(100, 100);
    EXPECT_EQ(menu->taps, 1);

    setDisableTouch(true, "Loging in ...");
    harness->tap(100, 100);
    EXPECT_EQ(menu->taps, 1);
    // Objects put on the overlay after start-up (an indicator made on first
    // use) lie under it too.
    int overlayTaps = 0;
    auto late = engine::Rect::create(300, 300);
    late->x = late->y = 100;
    late->addTouchListener([&](engine::TouchEvent& t) {
        if (t.phase == engine::TouchPhase::Began) ++overlayTaps;
        return true;
    });
    harness->stage().overlay()->insert(late);
    harness->tap(100, 100);
    EXPECT_EQ(overlayTaps, 0);
    EXPECT_EQ(menu->taps, 1);
    // And in letterbox bars after a resize.
    harness->resizeWindow(960, 480);
    // After this resize the visible area begins at x = -160, so the point lies 10 units inside the
    // left bar.
    harness->tap(-150, 320);
    EXPECT_EQ(menu->taps, 1);
    EXPECT_TRUE(blocker->text()->isVisible);
    EXPECT_EQ(blocker->text()->text(), "Loging in ...");

    setDisableTouch(true);
    harness->tap(500, 300);
    EXPECT_EQ(menu->taps, 1);
    EXPECT_EQ(blocker->text()->text(), "") << "raised again without a message: empty text";

    // With the blocker down, the tap at (100, 100) goes to the late object, which takes it and
    // keeps it from the menu below. The menu count therefore grows by one only, from 1 to 2,
    // through the tap in the bar.
    setDisableTouch(false);
    harness->tap(100, 100);
    EXPECT_EQ(overlayTaps, 1);
    harness->tap(-150, 320);
    EXPECT_EQ(menu->taps, 2);
    EXPECT_FALSE(blocker->text()->isVisible);
}

TEST_F(Startup, PushUsesThePluginOnlyWhereThePushServiceExists) {
    auto plugin = std::make_shared<RecordingPush>();
    // Set before booting, because the game chooses its push object during start-up. That is also
    // why a second boot follows the change of capability.
    setPushPlugin(plugin);
    boot();
    // Without the capability the game gets the empty push object, and the plug-in set above is not
    // even initialised.
    EXPECT_NE(std::dynamic_pointer_cast<NoPush>(game->push()), nullptr);
    EXPECT_TRUE(plugin->calls.empty());

    game.reset();
    engine::System::get().set(engine::Capability::Push, true);
    boot();
    EXPECT_EQ(game->push(), plugin);
    ASSERT_EQ(plugin->calls.size(), 1u);
    EXPECT_EQ(plugin->calls[0], pushAppId() + "|" + pushSenderNumber());
    EXPECT_EQ(pushSenderNumber().size(), 12u);
    ASSERT_TRUE(plugin->handler);
    // Empty data takes the general route: the message is shown under the default title.
    plugin->handler("hello", json(), true);
    ASSERT_TRUE(engine::NativeServices::get().lastAlert().has_value());
    EXPECT_EQ(engine::NativeServices::get().lastAlert()->title, "Piano Message!");
}

TEST_F(Startup, ReceivedNotifications) {
    boot();
    struct Case {
        const char* name;
        std::string message;
        json data;
        // No title means that no alert is expected, and no focusToSong that none may be
        // remembered. A title always comes with a text here, because the check reads both.
        std::optional<std::string> title, text, focusToSong;
    };
    const std::vector<Case> cases = {
        {"song and title: only the song is kept",
         "m",
         {{"focusToSong", "s9"}, {"title", "T"}},
         std::nullopt,
         std::nullopt,
         "s9"},
        {"title", "Come back", {{"title", "New songs"}}, "New songs", "Come back", std::nullopt},
        {"button",
         "m",
         {{"actionSelected", "id2"}},
         "Button Pressed!",
         "ButtonID: id2",
         std::nullopt},
        {"other data", "m", {{"x", 1}}, std::nullopt, std::nullopt, std::nullopt},
        {"no data", "Practice today", json(), "Piano Message!", "Practice today", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places that a notification can write to are emptied, so an alert or a song from the
        // case before cannot pass for this one's.
        engine::NativeServices::reset();
        Application::get().focusToSong.reset();
        DidReceiveRemoteNotification(c.message, c.data, false);
        const auto& alert = engine::NativeServices::get().lastAlert();
        // Compares presence both ways, so an alert that should not have come fails as well. The
        // check goes on after a failure, hence the guard before either optional is read.
        EXPECT_EQ(alert.has_value(), c.title.has_value());
        if (alert && c.title) {
            EXPECT_EQ(alert->title, *c.title);
            EXPECT_EQ(alert->message, *c.text);
            EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(Application::get().focusToSong, c.focusToSong);
    }
}
