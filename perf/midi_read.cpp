// Reading a song file: our reader beside Debian's libsmf on the same bytes.
// The aim is to be faster than libsmf for the whole read (libsmf also works out
// every event's time in seconds, so the fair pair is readMidi + toMilliseconds).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/midi/MidiReader.h"
#include "engine/midi/MidiScore.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Stream-buffer iterators copy the bytes raw, where formatted reading would skip those that look
// like whitespace. A file that cannot be opened gives an empty vector.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds only a pointer to the bytes, so they must outlive the run. Each song is destroyed at the
// end of its own iteration, so its release is timed too.
void keylarkRead(benchmark::State& state, const Bytes* bytes) {
    for (auto _ : state) {
        engine::MidiResult<engine::MidiSong> song = engine::readMidi(*bytes);
        if (!song) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(song.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(song->tracks.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes->size()));
}

void keylarkReadAndScore(benchmark::State& state, const Bytes* bytes) {
    for (auto _ : state) {
        engine::MidiResult<engine::MidiSong> song = engine::readMidi(*bytes);
        if (!song) {
            state.SkipWithError(song.error().c_str());
            break;
        }
        engine::MidiScore score = engine::toMilliseconds(song.value());
        benchmark::DoNotOptimize(score.tracks.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes->size()));
}

void libsmfRead(benchmark::State& state, const Bytes* bytes) {
    for (auto _ : state) {
        smf_t* smf = smf_load_from_memory(bytes->data(), int(bytes->size()));
        if (!smf) {
            state.SkipWithError("libsmf refused the file");
            break;
        }
        benchmark::DoNotOptimize(smf);
        // Freed inside the loop, so memory does not grow with the iterations and the release
        // counts here as it does for the readers above.
        smf_delete(smf);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes->size()));
}

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // libsmf reports every load on the glib log; keep the benchmark's output readable.
    g_log_set_default_handler(quiet, nullptr);

    const fs::path dir = fs::path(KEYLARK_CORPUS_DIR) / "midi" / "music";
    if (!fs::is_directory(dir)) {
        std::cerr << "midi_read: no music corpus at " << dir << "; nothing to measure\n";
        // A missing corpus is a skip and not a failure, so the exit code stays 0.
        return 0;
    }
    // Filled and sorted before the first benchmark is registered: the registrations keep pointers
    // into this vector, and a later insertion or sort could leave them dangling or on another
    // file's bytes.
    static std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".mid")
            files.emplace_back(entry.path().filename().string(), readBytes(entry.path()));
    // Directory order is unspecified; sorting by name gives the same benchmark order on each run.
    std::sort(files.begin(), files.end());
    // The reference matters: with a copy, &bytes would point into a loop variable that is gone
    // before the benchmarks run.
    for (const auto& [name, bytes] : files) {
        benchmark::RegisterBenchmark(("keylark_read/" + name).c_str(), keylarkRead, &bytes);
        benchmark::RegisterBenchmark(("keylark_read_and_score/" + name).c_str(),
                                     keylarkReadAndScore, &bytes);
        benchmark::RegisterBenchmark(("libsmf_read/" + name).c_str(), libsmfRead, &bytes);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
