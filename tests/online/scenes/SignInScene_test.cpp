// The sign-in scene's roads from a boot, on the manual clock.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "online/DebugData.h"

using nlohmann::json;
namespace op = backendop;

TEST_F(SceneTest, AStoredPlayerSignsInBehindTheLoadingScene) {
    for (const char* provider : {"Google", "Facebook", "Anonymous"}) {
        SCOPED_TRACE(provider);
        // Each provider gets its own restart, and the player is stored before the boot, because
        // the start-up sign-in has to find it there.
        restart();
        storePlayer("fb-1", provider);
        boot();
        EXPECT_EQ(current(), LoginScene::kName);
        advance(40);
        // Five timers of 10 ms need at least 50 ms, so after 40 ms the scene change must not have
        // begun, whatever the frame length.
        EXPECT_FALSE(harness->scenes().isTransitioning()) << "the atlases load first";
        // Five timers of 10 ms, one a frame.
        advance(60);
        EXPECT_EQ(current(), LoginScene::loadingScene);
        EXPECT_FALSE(connectShowing());
        EXPECT_TRUE(dialogs().empty());
        EXPECT_TRUE(zirvo::showPopup().empty()) << "no popup, no indicator";
        EXPECT_TRUE(zirvo::TextureManager::findAtlas("non_compressable2_hd"));
    }
}

TEST_F(SceneTest, SignedOutInThisRunTheConnectPopupComesWithoutALookup) {
    passTutorial();
    // Has to be set before the boot. The value is what skips the lookup: the "no, tutorial passed"
    // case below also calls passTutorial() but leaves this alone, and gets "Loading..." and the
    // found account first.
    Application::get().lastUpdateUser = 12;
    boot();
    advance(100);
    EXPECT_TRUE(connectShowing());
    EXPECT_FALSE(Dialog::module().indicator) << "no \"Loading...\"";
    EXPECT_FALSE(loginFound());
    // The back key reaches the scene, which keeps it.
    back();
    // Gives a popup or scene change that the key might have started time to show before the
    // checks.
    advance(400);
    EXPECT_EQ(current(), LoginScene::kName);
    EXPECT_TRUE(connectShowing());
}

TEST_F(SceneTest, AFirstStartFindsTheDevicesAccount) {
    struct Case {
        const char* name;
        // Decides what "No" leads to: with the tutorial ahead the player is signed in anonymously
        // at once, otherwise the connect popup asks how to sign in.
        bool tutorialPassed;
        const char* answer;  // "Yes", "No" or the back key
        std::string after;   // the scene then
        bool connectPopup, inTutorial;
        // std::nullopt means that nobody is signed in at the end.
        std::optional<std::string> provider;
    };
    const std::vector<Case> cases = {
        {"yes: the social road", false, "Yes", LoginScene::loadingScene, false, false, "Facebook"},
        {"no, tutorial ahead", false, "No", LoginScene::loadingScene, false, true, "Anonymous"},
        {"no, tutorial passed", true, "No", LoginScene::kName, true, false, std::nullopt},
        {"the back key is no", true, "back", LoginScene::kName, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.tutorialPassed) passTutorial();
        boot();
        advance(100);
        // Asserted, not expected, because the next lines dereference the indicator.
        ASSERT_TRUE(Dialog::module().indicator);
        EXPECT_EQ(Dialog::module().indicator->label->text(), "Loading...");
        EXPECT_FALSE(Dialog::module().indicator->showState.value_or(false));
        // Kept in a variable so that the popup can still be asked about its destruction after it
        // has closed.
        auto found = loginFound();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->nameText->text(), *DebugData::get().linkedFacebookUser.displayName);
        advance(400);
        // The answer is a const char*, so it is wrapped in a std::string; a bare == would compare
        // pointers instead of text.
        if (std::string(c.answer) == "back")
            back();
        else
            tapOn(std::string(c.answer) == "Yes" ? *found->btnYes : *found->btnNo);
        advance(400);
        EXPECT_TRUE(found->isDestroyed()) << "it lives once";
        EXPECT_EQ(current(), c.after);
        EXPECT_EQ(connectShowing(), c.connectPopup);
        EXPECT_EQ(Application::get().inTutorial, c.inTutorial);
        EXPECT_EQ(Application::get().checkSignedInUser(), c.provider);
    }
}

TEST_F(SceneTest, TheAnonymousWatchdogAndALateSuccess) {
    auto backend = useScriptedBackend();
    // An error from the lookup leaves no account to offer, so with the tutorial ahead the
    // anonymous sign-in starts without a tap.
    backend->answer(op::getLastUserForDevice, {{"isError", true}});
    backend->answer(op::authFirebaseAnonymously, {{"firebaseId", "anon-1"}});
    // The answer above is kept back until release(), so the sign-in stays pending while the
    // watchdog runs out.
    backend->hold(op::authFirebaseAnonymously);
    boot();
    advance(100);
    EXPECT_TRUE(Application::get().inTutorial);
    ASSERT_TRUE(Dialog::module().indicator);
    EXPECT_TRUE(Dialog::module().indicator->showState.value_or(false)) << "Please wait...";
    // 100 + 9900 ms is 10 s after the boot, but the watchdog only started some way into the first
    // 100 ms. It is therefore still silent here and fires within the next 100 ms.
    harness->step(9900);
    EXPECT_TRUE(dialogs().empty());
    advance(100);
    ASSERT_EQ(dialogs().size(), 1u);
    auto error = dialogs()[0];
    EXPECT_EQ(error->title, LoginScene::errorTitle);
    EXPECT_EQ(error->message, LoginScene::errorMessage);
    EXPECT_FALSE(Dialog::module().indicator->showState.value_or(false));
    back();  // retained: it stays
    advance(400);
    ASSERT_EQ(dialogs().size(), 1u);
    answerDialog(error, "OK");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(connectShowing());

    // The sign-in was only slow: it still takes the player on.
    backend->release();
    advance(900);
    EXPECT_EQ(current(), LoginScene::loadingScene);
    // The id comes from the held answer, so the late success was really used and no second sign-in
    // was needed.
    EXPECT_EQ(Application::get().userData.firebaseId, "anon-1");
}

TEST_F(SceneTest, TheWatchdogAfterTheSceneIsLeftDoesNothing) {
    boot();
    advance(100);
    ASSERT_TRUE(loginFound());
    advance(400);
    tapOn(*loginFound()->btnNo);  // the tutorial's anonymous sign-in
    advance(2000);
    ASSERT_NE(current(), LoginScene::kName);
    // With the 2000 ms above, 12 s have passed since the tap, more than the watchdog's 10 s.
    harness->step(10000);
    EXPECT_TRUE(dialogs().empty());
}

// A provider sign-in that comes to nothing shows the connect popup again.
TEST_F(SceneTest, AFailedProviderSignInShowsTheConnectPopupAgain) {
    auto backend = useScriptedBackend();
    backend->answer(op::getLastUserForDevice, {{"isError", true}});
    backend->answer(op::loginGoogle, {{"isError", true}});
    passTutorial();
    boot();
    advance(100);
    auto scene = loginScene();
    ASSERT_TRUE(connectShowing());
    advance(400);
    tapOn(*scene->loginConnect->btnGoogle);
    advance(400);
    ASSERT_EQ(dialogs().size(), 1u);
    // The error dialog takes the popup's place; only its OK brings the popup back.
    EXPECT_FALSE(connectShowing());
    answerDialog(dialogs()[0], "OK");
    EXPECT_TRUE(connectShowing());
    EXPECT_EQ(current(), LoginScene::kName);

    // "Later" signs in anonymously, without the tutorial.
    backend->answer(op::authFirebaseAnonymously, {{"firebaseId", "anon-2"}});
    advance(400);
    tapOn(*scene->loginConnect->btnLater);
    advance(1400);
    EXPECT_EQ(current(), LoginScene::loadingScene);
    // passTutorial() makes the difference here: the same anonymous sign-in with the tutorial ahead
    // sets inTutorial.
    EXPECT_FALSE(Application::get().inTutorial);
}

// A restart while the sign-in scene is shown changes no scene: its connect
// popup comes back.
TEST_F(SceneTest, ARestartOnTheSignInSceneShowsTheConnectPopup) {
    passTutorial();
    Application::get().lastUpdateUser = 1;
    boot();
    advance(100);
    auto scene = loginScene();
    ASSERT_TRUE(connectShowing());
    // Held to show below that the restart reuses this popup and does not build another.
    auto popup = scene->loginConnect;
    scene->showPopupLogin();  // showing: nothing
    // Hidden first, so that the popup seen after the restart can only have been shown by the
    // restart.
    popup->hide();
    advance(400);
    EXPECT_FALSE(connectShowing());
    FirebaseBridge::get().restartGame();
    advance(400);
    EXPECT_EQ(loginScene(), scene);
    EXPECT_EQ(scene->loginConnect, popup) << "the same popup again";
    EXPECT_TRUE(connectShowing());
    EXPECT_TRUE(Application::get().skipLoading);
}
