// Time to turn the largest song of the corpus into play data: the read, the
// MIDI reader and every step of the conversion. A play does this twice while
// its screen prepares (maximum score, then the load); the aim is 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "play/SongLoader.h"
#include "play_bench.h"

namespace {

std::filesystem::path largestSong() {
    const std::filesystem::path dir = std::string(KEYLARK_CORPUS_DIR) + "/midi/music";
    std::filesystem::path best;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".mid" && e.file_size() > size) {
            size = e.file_size();
            best = e.path();
        }
    return best;
}

void LoadLargestCorpusSong(benchmark::State& state) {
    const auto file = largestSong();
    if (file.empty()) {
        state.SkipWithError("no corpus beside the checkout");
        return;
    }
    SongEntry song;
    song.extra["test"] = true;
    song.extra["path"] = file.string();
    std::size_t steps = 0;
    for (auto _ : state) {
        auto data = SongLoader::loadSongFromMIDI(song);
        if (!data) {
            state.SkipWithError(data.error().c_str());
            return;
        }
        steps = data->melody.size();
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(file.filename().string() + ", " + std::to_string(steps) + " steps");
}
BENCHMARK(LoadLargestCorpusSong)->Unit(benchmark::kMicrosecond);

// The corpus songs name none of their tracks, so nothing of them becomes
// steps; a dense song of our own (2000 four-note steps over a bass) takes
// every part of the conversion.
void LoadDenseSong(benchmark::State& state) {
    const SongEntry song = playbench::writeDenseSong(playbench::scratch(), 2000, 120);
    for (auto _ : state) {
        auto data = SongLoader::loadSongFromMIDI(song);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(LoadDenseSong)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
