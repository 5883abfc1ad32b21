#include "online/LoginScene.h"

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/SoundManager.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/device.h"
#include "engine/system/NativeServices.h"
#include "frame/Application.h"
#include "frame/Localizer.h"
#include "play/KSFluidSynth.h"
#include "play/SceneParams.h"
#include "play/Sky.h"

namespace {

// One atlas every 10 ms, then done on a fifth timer.
void loadAtlasesFrom(std::size_t i, std::function<void()> done) {
    zirvo::timer::performWithDelay(10, [i, done] {
        if (i == std::size(LoginScene::atlases)) {
            if (done) done();
            return;
        }
        zirvo::TextureManager::loadAtlas(LoginScene::atlases[i], true);
        loadAtlasesFrom(i + 1, done);
    });
}

}  // namespace

LoginScene::LoginScene() {
    onKeyEvent = [] { return true; };
}

SongEntry LoginScene::tutorialSong() {
    SongEntry s;
    s.fileName = "Twinkle_tutorial.mid";
    s.baseDir = engine::BaseDir::Resource;
    s.songId = "Twinkle_tutorial";
    s.title = "Twinkle Twinkle Little Star";
    s.artist = "Traditional Songs";
    s.difficult = 3;
    s.tutorial = true;
    return s;
}

void LoginScene::enterScene(const StoryboardEvent&) {
    // As a first sign-in does: the loading scene then starts the tutorial.
    Application::get().inTutorial = true;
    std::weak_ptr<bool> alive = alive_;
    loadTextures([this, alive] {
        if (alive.lock())
            initSoundEngine([this, alive] {
                if (alive.lock()) gotoPlay();
            });
    });
}

void LoginScene::didExitScene(const StoryboardEvent&) {
    alive_.reset();
    Storyboard::get().removeScene(kName);
}

void LoginScene::loadTextures(std::function<void()> done) {
    loadAtlasesFrom(0, std::move(done));
}

void LoginScene::initSoundEngine(std::function<void()> done) {
    auto fail = [] {
        const auto text = Localizer::getString(Localizer::LOAD_SOUNDFONT_ERROR).value_or("");
        // The only way on is the way out.
        engine::NativeServices::get().showAlert("Sorry", text, {"Ok"}, [](int) {
            if (zirvo::device().android) KSFluidSynth::get().quit();
            engine::NativeServices::get().requestExit();
        });
    };
    zirvo::SoundManager::get().initSoundEngine([done, fail](bool ok) {
        auto& sound = zirvo::SoundManager::get();
        if (zirvo::device().environment == "simulator") {
            sound.addAllPianoSounds(done);
            return;
        }
        if (!ok) return fail();
        sound.loadSound([done, fail](bool loaded) {
            if (!loaded) return fail();
            if (done) done();
        });
    });
}

void LoginScene::gotoPlay() {
    if (auto& sky = Application::get().sky) sky->moveDown(500);
    Storyboard::get().gotoScene(scenes::play, {"fade", 600, PlayParams{tutorialSong()}});
}
