/*
 * Empties the game's global state around a test and supplies the wiring needed to boot the whole
 * game. Set-up starts the library fixture first and then empties the shared state; tear-down goes
 * the other way round, so the library is still up while the state above it is dropped. A test that
 * boots passes its start options through wireGame, which replaces the two makers and leaves the
 * other options as given.
 */
#pragma once
// The library fixture plus a fresh shared state, scene adapter, native
// services and push plug-in; and the game's wiring as src/main.cpp does it,
// for tests that boot the whole game.
#include "ZirvoUtils/LibraryFixture.h"
#include "ZirvoUtils/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/system/NativeServices.h"
#include "frame/Application.h"
#include "frame/Dialog.h"
#include "frame/Main.h"
#include "frame/Push.h"
#include "frame/Storyboard.h"
#include "frame/TouchBlocker.h"
#include "online/AccountSettingScene.h"
#include "online/Analytics.h"
#include "online/DebugData.h"
#include "online/DownloadManager.h"
#include "online/FacebookV4Manager.h"
#include "online/FirebaseBridge.h"
#include "online/LoadingScene.h"
#include "online/LoginScene.h"
#include "online/OnlineDialogs.h"
#include "play/EffectFirework.h"
#include "play/KSFluidSynth.h"
#include "play/KeylarkScreen.h"
#include "play/Sky.h"
#include "play/SoundModules.h"
#include "screens/ResultScene.h"
#include "screens/SongBookScene.h"

class GameTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        resetGame();
    }
    void TearDown() override {
        resetGame();
        LibraryTest::TearDown();
    }
    // This state lives outside the fixture object, so what one test leaves behind the next one
    // would see. Running it on both sides of a test also covers state left by code that does not
    // use this fixture.
    static void resetGame() {
        EffectFirework::reset();
        KeylarkScreen::setTutorialReport({});
        FirebaseBridge::reset();
        FacebookV4Manager::reset();
        DownloadManager::reset();
        DebugData::reset();
        OnlineDialogs::reset();
        Dialog::reset();
        setTouchBlocker(nullptr);
        Storyboard::reset();
        Application::reset();
        setPushPlugin(nullptr);
        engine::NativeServices::reset();
        zirvo::SoundManager::reset();
        KSFluidSynth::reset();
        engine::Audio::reset();
        zirvo::Analytics::reset();
    }

    // The scenes by name, the sound layer's parts, the sky's maker and the
    // tutorial report through the analytics, as the game's entry wires them;
    // the reports are counted.
    StartOptions wireGame(StartOptions options = {}) {
        registerScene<LoginScene>();
        registerScene<LoadingScene>();
        registerScene<AccountSettingScene>();
        registerScene<KeylarkScreen>();
        registerScene<ResultScene>();
        registerScene<SongBookScene>();
        // Both callbacks hold this fixture's address and must not outlive it; resetGame in
        // TearDown puts an empty report in their place.
        KeylarkScreen::setTutorialReport({[this] {
                                              ++tutorialBegins;
                                              zirvo::Analytics::get().tutorialBegin();
                                          },
                                          [this] {
                                              ++tutorialCompletes;
                                              zirvo::Analytics::get().tutorialComplete();
                                          }});
        options.loadSoundModules = [] { loadSoundModules(); };
        // The same sky object fills both places of the backdrop.
        options.makeSky = [] {
            auto sky = Sky::create({.position = Sky::upperView, .height = 640});
            sky->startEffect();
            return SkyBackdrop{sky, sky};
        };
        return options;
    }

    // They start at 0 in each test, because gtest builds a new fixture object for each.
    int tutorialBegins = 0, tutorialCompletes = 0;

  private:
    template <typename S>
    static void registerScene() {
        // The storyboard gets a maker, not a scene: nothing is built here, and each call of the
        // maker gives a new S.
        Storyboard::get().registerScene(S::kName, [] { return std::make_shared<S>(); });
    }
};
