// Cost of one loop frame of the play screen at 960 x 640 offscreen: the sky
// with its twinkle and comet, a scenery, the water, the HUD, a dense song
// playing itself (a four-star step every 60 ticks) and fireworks bursting
// behind it. ScreenUpdate is the engine's update alone (timers, every frame
// listener, tweens, particles); ScreenFrame the whole frame, drawing
// included (Mesa's software rasteriser where there is no GPU). The aim is
// 4 ms a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "ZirvoUtils/TextureManager.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "frame/Application.h"
#include "frame/Main.h"
#include "frame/Storyboard.h"
#include "play/EffectFirework.h"
#include "play/KeylarkScreen.h"
#include "play/Sky.h"
#include "play_bench.h"
#include "screens/SongBookScene.h"

namespace {

struct Screen {
    std::unique_ptr<engine::App> app;
    std::shared_ptr<engine::ManualClock> clock;
    std::unique_ptr<Main> game;
    std::shared_ptr<KeylarkScreen> screen;

    Screen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const auto dir = playbench::scratch();
        engine::Directories::setDocuments(dir);
        clock = std::make_shared<engine::ManualClock>();
        engine::AppConfig config;
        config.hiddenWindow = true;
        config.clock = clock;
        app = engine::App::create(config);
        if (!app) return;
        auto& board = Storyboard::get();
        board.registerScene(KeylarkScreen::kName, [] { return std::make_shared<KeylarkScreen>(); });
        board.registerScene(SongBookScene::kName, [] { return std::make_shared<SongBookScene>(); });
        game = std::make_unique<Main>(*app, StartOptions{.testMode = true});
        for (const char* atlas :
             {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
            zirvo::TextureManager::loadAtlas(atlas, true);
        auto sky = Sky::create({.position = Sky::lowerView});
        sky->startEffect();
        app->stage().backdrop()->insert(0, sky);
        Application::get().sky = sky;

        SongEntry song = playbench::writeDenseSong(dir, 400, 60);
        board.gotoScene(KeylarkScreen::kName, {"", 0, PlayParams{song, true}});
        screen = std::dynamic_pointer_cast<KeylarkScreen>(board.getScene(KeylarkScreen::kName));
        EffectFirework::get().create(10000);
        // Into the thick of it: the lane full, bursts in the air.
        for (int i = 0; i < 300; ++i)
            step();
    }
    ~Screen() {
        EffectFirework::reset();
        screen.reset();
        game.reset();
    }
    void step() {
        clock->step(1000.0 / 60);
        auto& lane = *screen->lane;
        if (lane.currentStepIndex > lane.stepCount() - 10) {
            lane.unloadSong();
            lane.loadSong(*screen->songData);
            lane.start();
        }
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

std::string label(const Screen& s) {
    return std::to_string(s.screen->lane->notesGroup->numChildren()) + " stars, " +
           std::to_string(EffectFirework::get().particles.particleCount()) + " particles";
}

void ScreenUpdate(benchmark::State& state) {
    auto& s = screen();
    if (!s.app || !s.screen) {
        state.SkipWithError("no offscreen renderer or no play screen");
        return;
    }
    for (auto _ : state) {
        s.step();
        s.app->runtime().update();
    }
    state.SetLabel(label(s));
}
BENCHMARK(ScreenUpdate)->Unit(benchmark::kMicrosecond);

void ScreenFrame(benchmark::State& state) {
    auto& s = screen();
    if (!s.app || !s.screen) {
        state.SkipWithError("no offscreen renderer or no play screen");
        return;
    }
    for (auto _ : state) {
        s.step();
        s.app->frame();
    }
    if (s.screen->lane->notesGroup->numChildren() < 20 ||
        EffectFirework::get().particles.particleCount() == 0)
        state.SkipWithError(("the screen was not busy: " + label(s)).c_str());
    state.SetLabel(label(s));
}
BENCHMARK(ScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
