/*
 * Fetches the song catalogue and starts the sound engine side by side, then moves on to the
 * tutorial or the song book. createScene sends the requests and enterScene starts the sound, or
 * finds it running after a restart. Each side sets its own flag and calls gotoSongbook, which does
 * nothing until both flags are set, so either may finish first. Callbacks go through guarded,
 * which drops them once the scene is destroyed. A synthesizer that fails leads to a dialog that
 * ends the game, not to the next scene.
 */
#include "online/LoadingScene.h"

#include "ZirvoUtils/SoundManager.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/display/DisplayObject.h"
#include "engine/system/NativeServices.h"
#include "frame/Application.h"
#include "frame/Dialog.h"
#include "frame/Localizer.h"
#include "online/FirebaseBridge.h"
#include "play/KSFluidSynth.h"
#include "play/SceneParams.h"
#include "play/Sky.h"

LoadingScene::LoadingScene() {
    // Nothing to go back to while the piano warms up.
    onKeyEvent = [] { return true; };
}

LoadingScene::~LoadingScene() = default;

SongEntry LoadingScene::tutorialSong() {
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

bool LoadingScene::soundEngineRuns() {
    auto& sound = zirvo::SoundManager::get();
    if (!sound.synthesizerMode()) {
        // Only the first note's sample is looked up, and it stands for the whole set. An empty
        // note list counts as not running.
        const auto& notes = zirvo::SoundManager::pianoNotes();
        return !notes.empty() && sound.isLoaded(std::string(zirvo::SoundManager::piano_prefix) +
                                                std::to_string(notes.front()));
    }
    const auto& synth = KSFluidSynth::get();
    // A load result that is missing counts as 0, so both "not loaded yet" and a result of 0 or
    // below mean the engine is not ready.
    return synth.inited && synth.resultLoad.value_or(0) > 0;
}

void LoadingScene::createScene(const StoryboardEvent&) {
    auto& app = Application::get();
    app.config = Application::visibleContentArea();
    const auto& c = app.config;
    const float size = static_cast<float>(40 * zirvo::device().deviceScale);
    const float x = c.originX + c.contentWidth / 2, y = c.originY + c.contentHeight / 2;
    // A soft night shadow keeps the words clear over the clouds.
    auto shadow = engine::Text::create(loadingText, app.universalFont.regular, size);
    shadow->fill = {0.03f, 0.04f, 0.16f, 0.55f};
    // The offset follows the text size: at a deviceScale of 1 the size is 40 and the shadow sits 2
    // units off on both axes. It is inserted before the text so that it lies underneath.
    shadow->x = x + size / 20;
    shadow->y = y + size / 20;
    view()->insert(shadow);
    textLoading = engine::Text::create(loadingText, app.universalFont.regular, size);
    textLoading->fill = {0.96f, 0.97f, 1, 1};
    textLoading->x = x;
    textLoading->y = y;
    view()->insert(textLoading);
    // Asked for here, before the scene is entered. An answer that comes early only sets
    // gotSongList, as loadedSound is still false.
    getSongList();
}

void LoadingScene::enterScene(const StoryboardEvent&) {
    auto& app = Application::get();
    app.config = Application::visibleContentArea();
    if (app.sky) app.sky->resizeUI();
    // A restart with the sound already running needs only the catalogue.
    if (app.skipLoading && soundEngineRuns()) {
        loadedSound = true;
        gotoSongbook();
        return;
    }
    initSoundEngine(guarded([](LoadingScene& scene) { scene.gotoSongbook(); }));
}

// A scene kept for reuse would still have left_ set and could not leave a second time.
void LoadingScene::didExitScene(const StoryboardEvent&) {
    Storyboard::get().removeScene(kName);
}

void LoadingScene::getSongList() {
    auto& bridge = FirebaseBridge::get();
    bridge.getSongList(guarded([](LoadingScene& scene, bool) {
        scene.gotSongList = true;
        scene.gotoSongbook();
    }));
    bridge.getCategoryList();
    bridge.getTopHitSonglist();
    bridge.putDeviceId();
}

void LoadingScene::initSoundEngine(std::function<void()> done) {
    // Both callbacks are captured by value below, since the sound layer may call them long after
    // this method has returned.
    auto ready = guarded([done](LoadingScene& scene) {
        scene.loadedSound = true;
        if (done) done();
    });
    auto failed = guarded([](LoadingScene& scene) { scene.showSoundError(); });
    zirvo::SoundManager::get().initSoundEngine([ready, failed](bool ok) {
        auto& sound = zirvo::SoundManager::get();
        // Without a synthesizer the piano samples sound the notes.
        if (!sound.synthesizerMode()) {
            // The start's result is not looked at in this mode; the scene is ready once the
            // samples report back.
            sound.addAllPianoSounds(ready);
            return;
        }
        if (!ok) return failed();
        sound.loadSound([ready, failed](bool loaded) {
            if (loaded)
                ready();
            else
                failed();
        });
    });
}

void LoadingScene::showSoundError() {
    // Without a translation the key itself is shown, so the dialog is not left without text.
    const auto text = Localizer::getString(Localizer::LOAD_SOUNDFONT_ERROR);
    // Retained: the back key leaves it open; "Ok" is the only way on.
    Dialog::show(
        sorryTitle, text.value_or(Localizer::LOAD_SOUNDFONT_ERROR), {"Ok"},
        [](const DialogEvent&) {
            if (zirvo::SoundManager::get().synthesizerMode()) KSFluidSynth::get().quit();
            // The loop ends once every save queued so far is written.
            zirvo::utils::saveQueue().addTask([](zirvo::Queue::Completion finished) {
                engine::NativeServices::get().requestExit();
                finished();
            });
        },
        {}, true);
}

// Reached from both sides. If the sound is ready first, the call returns because gotSongList is
// false, and the catalogue's answer makes the call that leaves. left_ is set before the scene
// change, so a further call cannot start a second one.
void LoadingScene::gotoSongbook() {
    if (!loadedSound || !gotSongList || left_) return;
    left_ = true;
    auto& board = Storyboard::get();
    auto& app = Application::get();
    // Set by the sign-in scene when it starts a player who has not passed the tutorial.
    if (app.inTutorial) {
        if (app.sky) app.sky->moveDown(500);
        board.gotoScene(playScene,
                        {.effect = "fade", .time = 600, .params = PlayParams{tutorialSong()}});
    } else {
        // The sky stays up: its sideways move changes nothing.
        if (app.sky) app.sky->moveLeft(500);
        board.gotoScene(songBookScene,
                        {.effect = "slideLeft", .time = 500, .params = {{"start", true}}});
    }
}
