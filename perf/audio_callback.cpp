// Cost of one audio callback (256 frames, 5.8 ms of sound): every channel
// playing at its own pitch, plus the synthesizer holding 16 notes. The
// "share" counter is the part of the buffer's time the mix takes on one core;
// it should stay well under 0.1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/MainQueue.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double kBufferSeconds = double(engine::Audio::kBufferFrames) / engine::Audio::kRate;

engine::SoundPtr tone(double hz, int frames) {
    std::vector<float> pcm(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        pcm[2 * i] = pcm[2 * i + 1] =
            0.02f * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * i / 44100));
    return std::make_shared<engine::Sound>(std::move(pcm), false);
}

void startChannels(engine::Audio& audio) {
    for (int ch = 1; ch <= engine::Audio::kChannels; ++ch) {
        audio.play(tone(200 + 20 * ch, 44100), {.channel = ch, .loops = -1});
        audio.setPitch(ch, 0.5 + ch / 16.0);
    }
}

bool startSynth(engine::Audio& audio, benchmark::State& state) {
    if (!std::filesystem::exists(kSoundFont) || !audio.synth().init() ||
        audio.synth().loadSoundFont(kSoundFont) <= 0) {
        state.SkipWithError("no synthesizer with the default SoundFont");
        return false;
    }
    // Strings sustain while held, so the voices stay busy for the whole run.
    for (int ch = 0; ch < 4; ++ch)
        audio.synth().programChange(ch, 48);
    for (int n = 0; n < 16; ++n)
        audio.synth().noteOn(n % 4, 48 + 3 * n, 100);
    return true;
}

void run(benchmark::State& state, engine::Audio& audio) {
    std::vector<float> out(2 * engine::Audio::kBufferFrames);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        audio.render(out.data(), engine::Audio::kBufferFrames);
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["share"] = spent.count() / (state.iterations() * kBufferSeconds);
    engine::clearPosted();
}

void BM_Channels32(benchmark::State& state) {
    engine::Audio audio;
    startChannels(audio);
    run(state, audio);
}

void BM_Synth16Notes(benchmark::State& state) {
    engine::Audio audio;
    if (!startSynth(audio, state)) return;
    run(state, audio);
}

void BM_Channels32AndSynth16Notes(benchmark::State& state) {
    engine::Audio audio;
    startChannels(audio);
    if (!startSynth(audio, state)) return;
    run(state, audio);
}

}  // namespace

BENCHMARK(BM_Channels32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synth16Notes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Channels32AndSynth16Notes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
