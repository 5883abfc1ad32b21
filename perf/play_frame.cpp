// Cost of one frame of play with a dense song on screen: a four-star step
// every 60 ticks, so some sixty stars turn and blink in the lane while it
// plays itself. LaneUpdate is the engine's update alone (timers, the lane's
// frame, the stars' turning, tweens); PlayFrame is a whole loop frame of the
// app, rendering included (Mesa's software rasteriser where there is no GPU).
// The aim is 0.5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/TextureManager.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "engine/system/System.h"
#include "play/NotesRhythm.h"
#include "play/SoundModules.h"
#include "play_bench.h"

namespace {

struct Play {
    std::unique_ptr<engine::App> app;
    std::shared_ptr<engine::ManualClock> clock;
    std::shared_ptr<NotesRhythm> lane;
    SongEntry song;

    Play() {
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
        zirvo::ManagedTimers::reset();
        zirvo::TextureManager::loadAtlas("compressable2_hd");  // the stars' pictures
        loadSoundModules();
        engine::Audio::get().synth().init();
        if (auto font = engine::System::get().soundFont())
            engine::Audio::get().synth().loadSoundFont(*font);
        if (auto font = engine::System::get().soundFont())
            engine::Audio::get().synth().loadSoundFont(*font);
        song = playbench::writeDenseSong(dir, 400, 60);
        lane = NotesRhythm::create({std::nullopt, 640.0});
        lane->y = 490;
        app->stage().scenes()->insert(lane);
        restart();
    }
    void restart() {
        lane->unloadSong();
        lane->loadSong(song);
        lane->autoPlay = true;
        lane->start();
    }
    // A frame's worth of time, and a new play when the song has ended.
    void tick(benchmark::State& state) {
        clock->step(1000.0 / 60);
        if (lane->isComplete()) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
};

Play& play() {
    static Play p;
    return p;
}

void LaneUpdate(benchmark::State& state) {
    auto& p = play();
    if (!p.app) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        p.tick(state);
        p.app->runtime().update();
    }
    state.SetLabel(std::to_string(p.lane->notesGroup->numChildren()) + " stars");
}
BENCHMARK(LaneUpdate)->Unit(benchmark::kMicrosecond);

void PlayFrame(benchmark::State& state) {
    auto& p = play();
    if (!p.app) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        p.tick(state);
        p.app->frame();
    }
    state.SetLabel(std::to_string(p.lane->notesGroup->numChildren()) + " stars");
}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
