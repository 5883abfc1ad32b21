// A tap's path in the process: from the touch surface's "fingerPress" at the
// lane through the hit test, the judging, the sound of the note and the
// synthesizer wrapper to the note-on in the synthesizer. The star pressed
// belongs to a chord that stays unfinished, so every tap takes the same road
// (a chord star pressed again sounds again). The aim is 50 microseconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "ZirvoUtils/ManagedTimers.h"
#include "engine/audio/Audio.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/Directories.h"
#include "engine/system/System.h"
#include "play/MusicNote.h"
#include "play/NotesRhythm.h"
#include "play/SoundModules.h"
#include "play_bench.h"

namespace {

void TapToNoteOn(benchmark::State& state) {
    const auto dir = playbench::scratch();
    engine::Directories::setDocuments(dir);
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
    zirvo::ManagedTimers::reset();
    loadSoundModules();
    engine::Audio::get().synth().init();
    if (auto font = engine::System::get().soundFont())
        engine::Audio::get().synth().loadSoundFont(*font);

    const SongEntry song = playbench::writeDenseSong(dir, 40, 480);
    auto lane = NotesRhythm::create({std::nullopt, 640.0});
    lane->autoPlay = false;
    FingerPressEvent press{1, 0, 0, engine::TouchPhase::Began, "1"};
    // A fresh play whose first step waits on the line, and a finger on its
    // highest star.
    auto fresh = [&] {
        lane->unloadSong();
        lane->loadSong(song);
        lane->start();
        clock->step(16);
        engine::Runtime::get().update();
        const auto& star =
            lane->step(1)->notes[NotesRhythm::starsOf(*lane->step(1)).front()].object;
        press.x = star->x;
        press.y = star->y;
    };
    fresh();
    std::vector<float> mix(2 * engine::Audio::kBufferFrames);
    std::int64_t taps = 0;
    for (auto _ : state) {
        lane->fingerPress(press);
        if (++taps % 16) continue;
        // What the audio callback and the loop do meanwhile: pull the mix,
        // and now and then let the note ends fall due and start again.
        state.PauseTiming();
        engine::Audio::get().render(mix.data(), engine::Audio::kBufferFrames);
        if (taps % 2048 == 0) {
            clock->step(10000);
            engine::Runtime::get().update();
            fresh();
        }
        state.ResumeTiming();
    }
    if (lane->currentStepIndex != 1) state.SkipWithError("the chord was completed");
    lane->unloadSong();
    engine::Runtime::reset();
}
BENCHMARK(TapToNoteOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
