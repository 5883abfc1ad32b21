// render_samples SOUNDFONT DIR: renders the piano samples of the sample mode
// (one file per reference key, "<key>.mp3") from a SoundFont, offline through
// FluidSynth. Every note is struck alike and all files share one gain, so the
// samples keep the instrument's own balance from low to high.
#include <fluidsynth.h>
#include <sndfile.h>

#include "Mp3Writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kKeys[] = {36, 38, 41, 43, 45, 48, 50, 53, 55, 57, 60, 62,  65,  67,  69, 72,
                         74, 77, 79, 81, 84, 86, 89, 91, 93, 96, 98, 101, 103, 105, 108};
constexpr int kVelocity = 100;
constexpr double kHeldSeconds = 1.7;  // key down, then released
constexpr double kTotalSeconds = 2.4;
constexpr double kFadeSeconds = 0.5;
constexpr float kPeak = 0.89f;  // the loudest sample of the set

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

// Renders `seconds` of the synth's output, mixed down to one channel.
void render(fluid_synth_t* synth, double seconds, std::vector<float>& out) {
    const int block = 512;
    std::array<float, block> left{}, right{};
    int frames = static_cast<int>(seconds * kRate);
    while (frames > 0) {
        int n = std::min(block, frames);
        fluid_synth_write_float(synth, n, left.data(), 0, 1, right.data(), 0, 1);
        for (int i = 0; i < n; ++i)
            out.push_back(0.5f * (left[i] + right[i]));
        frames -= n;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_samples SOUNDFONT DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "render_samples: %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }

    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    Synth s;
    s.settings = new_fluid_settings();
    fluid_settings_setnum(s.settings, "synth.sample-rate", kRate);
    // Dry samples: the game adds no effect, and reverb tails would blur pitch shifts.
    fluid_settings_setint(s.settings, "synth.reverb.active", 0);
    fluid_settings_setint(s.settings, "synth.chorus.active", 0);
    fluid_settings_setnum(s.settings, "synth.gain", 0.5);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth || fluid_synth_sfload(s.synth, argv[1], 1) == FLUID_FAILED) {
        std::fprintf(stderr, "render_samples: %s: cannot load the SoundFont\n", argv[1]);
        return 1;
    }
    fluid_synth_program_change(s.synth, 0, 0);

    std::vector<std::vector<float>> samples;
    float top = 0;
    for (int key : kKeys) {
        std::vector<float> out;
        fluid_synth_noteon(s.synth, 0, key, kVelocity);
        render(s.synth, kHeldSeconds, out);
        fluid_synth_noteoff(s.synth, 0, key);
        render(s.synth, kTotalSeconds - kHeldSeconds, out);
        fluid_synth_all_sounds_off(s.synth, 0);
        render(s.synth, 0.05, out);  // lets the cut voices go before the next key
        out.resize(static_cast<std::size_t>(kTotalSeconds * kRate));
        for (float v : out)
            top = std::max(top, std::fabs(v));
        samples.push_back(std::move(out));
    }
    if (top <= 0) {
        std::fprintf(stderr, "render_samples: the SoundFont rendered silence\n");
        return 1;
    }

    bool ok = true;
    const std::size_t fade = static_cast<std::size_t>(kFadeSeconds * kRate);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        std::vector<float>& out = samples[k];
        for (float& v : out)
            v *= kPeak / top;
        for (std::size_t i = 0; i < fade; ++i)
            out[out.size() - fade + i] *= 1.0f - static_cast<float>(i) / fade;
        ok = tools::writeMp3("render_samples", dir / (std::to_string(kKeys[k]) + ".mp3"), out,
                             kRate) &&
             ok;
    }
    return ok ? 0 : 1;
}
