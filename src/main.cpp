// The game: one window, one sound device, the start-up, then the loop until
// the player quits. This is where the layers are wired together: the scenes
// by name, the sound layer's parts, the sky's maker, and the analytics behind
// the play screen's tutorial report.
#include "frame/Main.h"
#include "engine/audio/Audio.h"
#include "engine/platform/App.h"
#include "frame/Storyboard.h"
#include "frame/config.h"
#include "online/AccountSettingScene.h"
#include "online/Analytics.h"
#include "online/LoadingScene.h"
#include "online/LoginScene.h"
#include "play/KeylarkScreen.h"
#include "play/Sky.h"
#include "play/SoundModules.h"
#include "screens/ResultScene.h"
#include "screens/SongBookScene.h"

namespace {

template <typename S>
void registerScene() {
    Storyboard::get().registerScene(S::kName, [] { return std::make_shared<S>(); });
}

StartOptions wireGame() {
    registerScene<LoginScene>();
    registerScene<LoadingScene>();
    registerScene<AccountSettingScene>();
    registerScene<KeylarkScreen>();
    registerScene<ResultScene>();
    registerScene<SongBookScene>();
    KeylarkScreen::setTutorialReport({[] { zirvo::Analytics::get().tutorialBegin(); },
                                      [] { zirvo::Analytics::get().tutorialComplete(); }});
    StartOptions options = StartOptions::fromBuild();
    options.loadSoundModules = [] { loadSoundModules(); };
    options.makeSky = [] {
        auto sky = Sky::create({.position = Sky::upperView, .height = 640});
        sky->startEffect();
        return SkyBackdrop{sky, sky};
    };
    return options;
}

}  // namespace

int main() {
    auto app = engine::App::create(appConfig());
    if (!app) return 1;
    // Without a sound card this falls back to a silent device with the same timing.
    engine::Audio::get().open();
    int code;
    {
        Main game(*app, wireGame());
        code = app->run();
    }
    engine::Audio::get().close();
    return code;
}
