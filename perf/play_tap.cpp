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
    lane->loadSong(song);
    lane->start();
    clock->step(16);
    engine::Runtime::get().update();  // the first step is on the line and waits

    const auto stars = NotesRhythm::starsOf(*lane->step(1));
    const auto& first = lane->step(1)->notes[stars.front()].object;
    FingerPressEvent press{1, first->x, first->y, engine::TouchPhase::Began, "1"};
    // The clock stands still, so the pressed star stays while it would fade
    // and the note ends wait (each tap adds one timer).
    for (auto _ : state)
        lane->fingerPress(press);
    if (lane->currentStepIndex != 1) state.SkipWithError("the chord was completed");
    lane->unloadSong();
    engine::Runtime::reset();
}
BENCHMARK(TapToNoteOn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
