// The loading scene: what it waits for, where it leaves to, and the sound
// engine that does not start.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/system/NativeServices.h"
#include "frame/Localizer.h"

using nlohmann::json;
namespace op = backendop;

namespace {

std::size_t entriesOf(const std::string& scene) {
    std::size_t n = 0;
    for (const auto& e : scenetest::entries())
        if (e.scene == scene) ++n;
    return n;
}

}  // namespace

TEST_F(SceneTest, TheLoadingSceneLeavesOnceWhicheverCompletionComesFirst) {
    for (const bool listFirst : {true, false}) {
        SCOPED_TRACE(listFirst ? "the catalogue first" : "the sound first");
        restart();
        // Must come after restart, whose set-up clears the backend plug-in, and before boot, which
        // uses it.
        auto backend = useScriptedBackend();
        backend->answer(op::authFirebaseAnonymously, {{"firebaseId", "anon-1"}});
        backend->answer(op::getSongList, {{"result", json::array()}});
        // Keeps the catalogue's answer back until release below, so that in the second pass the
        // sound is ready first.
        if (!listFirst) backend->hold(op::getSongList);
        // The synthesizer starts only after a retry, well after the slide-in.
        plugin->initAnswers = {false, true};
        // The same id as the scripted sign-in answer above, so the stored player is the one signed
        // in.
        storePlayer("anon-1", Application::anonymousProvider);
        boot();
        advance(100);
        ASSERT_EQ(current(), LoadingScene::kName);
        auto scene = std::dynamic_pointer_cast<LoadingScene>(
            Storyboard::get().getScene(LoadingScene::kName));
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->textLoading->text(), "Turning up your Piano");
        EXPECT_EQ(scene->gotSongList, listFirst) << "asked at creation";
        EXPECT_EQ(backend->argumentsOf(op::getCategoryList).size(), 1u);
        EXPECT_EQ(backend->argumentsOf(op::getTopHitSonglist).size(), 1u);
        EXPECT_EQ(backend->argumentsOf(op::putDeviceId).size(), 1u);
        back();
        advance(900);
        EXPECT_EQ(current(), LoadingScene::kName) << "the back key does nothing";
        EXPECT_FALSE(scene->loadedSound);
        // One second has passed with the first start refused. The loop allows up to 40 steps of 50
        // ms, two more seconds, and stops at the step where the sound is ready.
        for (int i = 0; i < 40 && !scene->loadedSound; ++i)
            advance(50);
        ASSERT_TRUE(scene->loadedSound);
        // With the catalogue already there, the sound was the last thing missing and the scene has
        // left; in the other pass it still waits for the held list.
        EXPECT_EQ(current(), listFirst ? "SongBookScene" : LoadingScene::kName);
        backend->release();
        advance(600);
        EXPECT_EQ(current(), "SongBookScene");
        // A second completion that left again would make this 2. It is an ASSERT because back() on
        // an empty list is undefined.
        ASSERT_EQ(entriesOf("SongBookScene"), 1u);
        EXPECT_EQ(scenetest::entries().back().params, json({{"start", true}}));
        EXPECT_FALSE(Storyboard::get().getScene(LoadingScene::kName)) << "removed when left";
        // Two starts, the refused one and its successful retry, but a single load of the sound
        // font.
        EXPECT_EQ(plugin->of("init").size(), 2u);
        EXPECT_EQ(plugin->of("sfLoad").size(), 1u);
    }
}

TEST_F(SceneTest, TheFirstRunGoesIntoTheTutorial) {
    boot();
    advance(100);
    // No player is stored here, so the popup of the account found on the device comes first. The
    // assert guards the dereference in the tap below.
    ASSERT_TRUE(loginFound());
    advance(400);
    tapOn(*loginFound()->btnNo);
    advance(2500);
    EXPECT_EQ(current(), LoadingScene::playScene);
    ASSERT_EQ(entriesOf(LoadingScene::playScene), 1u);
    const json song = scenetest::entries().back().params["songData"];
    // Compared whole first, then by single fields, so that a change inside tutorialSong itself is
    // noticed too.
    EXPECT_EQ(song, json(LoadingScene::tutorialSong()));
    EXPECT_EQ(song["fileName"], "Twinkle_tutorial.mid");
    EXPECT_EQ(song["baseDir"], "resource");
    EXPECT_EQ(song["difficult"], 3);
    EXPECT_EQ(song["tutorial"], true);
}

TEST_F(SceneTest, WithoutASynthesizerThePianoSamplesSoundTheNotes) {
    // Overrides the fixture's set-up, which turns the synthesizer on. The plug-in must then
    // receive no call, yet the sound counts as running.
    engine::System::get().set(engine::Capability::Synthesizer, false);
    storePlayer("anon-1", Application::anonymousProvider);
    boot();
    advance(1200);
    EXPECT_EQ(current(), "SongBookScene");
    EXPECT_TRUE(plugin->calls.empty());
    EXPECT_TRUE(LoadingScene::soundEngineRuns());
    EXPECT_TRUE(dialogs().empty()) << "never \"Sorry\"";
}

// After a restart the sound engine is started only when it does not run yet
// (a restart can come before any loading scene ran).
TEST_F(SceneTest, ARestartSkipsTheSoundSetUpOnlyWhenTheEngineRuns) {
    Application::get().skipLoading = true;
    storePlayer("anon-1", Application::anonymousProvider);
    passTutorial();
    boot();
    advance(1500);
    EXPECT_EQ(current(), "SongBookScene");
    EXPECT_EQ(plugin->of("init").size(), 1u) << "not running yet: started";
    EXPECT_TRUE(LoadingScene::soundEngineRuns());

    // A log-out: the connect popup, "Later", and the loading scene again.
    FirebaseBridge::get().logoutFirebase();
    // Restarts within the same process: the plug-in and its recorded calls live on, which is why
    // the counts below cover both passes, two entries but one "init".
    FirebaseBridge::get().restartGame();
    advance(100);
    ASSERT_TRUE(connectShowing());
    advance(400);
    tapOn(*loginScene()->loginConnect->btnLater);
    advance(2000);
    EXPECT_EQ(current(), "SongBookScene");
    EXPECT_EQ(entriesOf("SongBookScene"), 2u);
    EXPECT_EQ(plugin->of("init").size(), 1u) << "running: not started again";
}

TEST_F(SceneTest, ASynthesizerThatFailsEndsTheGameAfterSorry) {
    // No successful answer is scripted, so the sound never becomes ready and the scene cannot
    // leave.
    plugin->initAnswers = {false};
    storePlayer("anon-1", Application::anonymousProvider);
    boot();
    advance(1500);
    EXPECT_EQ(current(), LoadingScene::kName);
    ASSERT_EQ(dialogs().size(), 1u);
    auto sorry = dialogs()[0];
    EXPECT_EQ(sorry->title, "Sorry");
    EXPECT_EQ(sorry->message, *Localizer::getString(Localizer::LOAD_SOUNDFONT_ERROR));
    EXPECT_EQ(sorry->tblNameButton, std::vector<std::string>{"Ok"});
    back();
    advance(400);
    // The back key must neither close this dialog nor end the game; the exit waits for "Ok".
    EXPECT_EQ(dialogs().size(), 1u) << "retained";
    EXPECT_FALSE(engine::NativeServices::get().exitRequested());
    answerDialog(sorry, "Ok");
    // "Ok" shuts the sound plug-in down once and requests the exit, while the loading scene stays
    // current.
    EXPECT_EQ(plugin->of("quit").size(), 1u);
    EXPECT_TRUE(engine::NativeServices::get().exitRequested());
    EXPECT_EQ(current(), LoadingScene::kName) << "no further scene";
}
