// make_sounds DIR: synthesises the two fireworks sounds into DIR as
// fireworks_launch.mp3 (a rising whistle over a whoosh) and
// fireworks_explode.mp3 (a boom followed by fading crackle).
// The noise is seeded, so the same program writes the same sounds.
#include <sndfile.h>

#include "Mp3Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One-pole low-pass; `cutoff` in Hz.
struct LowPass {
    double a = 0, y = 0;
    explicit LowPass(double cutoff) : a(1.0 - std::exp(-kTwoPi * cutoff / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// Band-pass as the difference of two low-passes.
struct BandPass {
    LowPass hi, lo;
    BandPass(double low, double high) : hi(high), lo(low) {}
    double operator()(double x) { return hi(x) - lo(x); }
};

// A few feedback delays give the sound a little open-air space.
void addSpace(std::vector<float>& s, double mix) {
    const int delays[] = {1601, 2311, 3347, 4421};
    std::vector<float> wet(s.size(), 0.0f);
    for (int d : delays) {
        std::vector<float> line(s.size(), 0.0f);
        for (std::size_t i = 0; i < s.size(); ++i) {
            float back = i >= static_cast<std::size_t>(d) ? line[i - d] : 0.0f;
            line[i] = s[i] + 0.45f * back;
            wet[i] += back * 0.25f;
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += static_cast<float>(mix) * wet[i];
}

// Scales to the peak and fades the last `fadeSeconds` out, so no file ends in a click.
void finish(std::vector<float>& s, double peak, double fadeSeconds) {
    float top = 0;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s)
            v *= static_cast<float>(peak / top);
    std::size_t fade = std::min(s.size(), static_cast<std::size_t>(fadeSeconds * kRate));
    for (std::size_t i = 0; i < fade; ++i)
        s[s.size() - fade + i] *= static_cast<float>(1.0 - static_cast<double>(i) / fade);
}

std::vector<float> launch() {
    const double seconds = 1.7;
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    BandPass whoosh(500, 3000);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The tube's thump at the start.
        double thump = std::sin(kTwoPi * 90 * t) * std::exp(-t / 0.05) * 0.8;
        // The whistle rises as the rocket climbs, with a slight waver.
        double f = 700 + 1600 * std::pow(t / seconds, 0.7) + 25 * std::sin(kTwoPi * 9 * t);
        phase += kTwoPi * f / kRate;
        double whistleEnv = std::min(1.0, t / 0.12) * std::exp(-t / 1.1);
        double whistle = (std::sin(phase) + 0.2 * std::sin(2 * phase)) * whistleEnv * 0.35;
        double air = whoosh(noise(rng)) * std::min(1.0, t / 0.03) * std::exp(-t / 0.45) * 1.6;
        s[i] = static_cast<float>(thump + whistle + air);
    }
    addSpace(s, 0.25);
    finish(s, 0.8, 0.25);
    return s;
}

std::vector<float> explode() {
    const double seconds = 2.6;
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    LowPass boomFilter(700);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double body = boomFilter(noise(rng)) * std::exp(-t / 0.35) * 2.2;
        double low = std::sin(kTwoPi * (55 + 30 * std::exp(-t / 0.1)) * t) * std::exp(-t / 0.3);
        s[i] = static_cast<float>((body + low) * std::min(1.0, t / 0.004));
    }
    // Crackle: short bright bursts, thick at first and thinning out as the sparks fall.
    BandPass sparkle(1500, 7000);
    for (double t = 0.15; t < seconds - 0.3;) {
        double age = (t - 0.15) / (seconds - 0.45);
        double level = 0.55 * std::exp(-2.2 * age) * (0.5 + 0.5 * unit(rng));
        std::size_t start = static_cast<std::size_t>(t * kRate);
        std::size_t len = static_cast<std::size_t>((0.002 + 0.006 * unit(rng)) * kRate);
        for (std::size_t k = 0; k < len && start + k < s.size(); ++k) {
            double env = std::exp(-static_cast<double>(k) / (len / 3.0 + 1));
            s[start + k] += static_cast<float>(sparkle(noise(rng)) * env * level * 3.0);
        }
        t += 0.004 + 0.05 * age * unit(rng) + 0.01 * unit(rng);
    }
    addSpace(s, 0.35);
    finish(s, 0.85, 0.4);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = tools::writeMp3("make_sounds", dir / "fireworks_launch.mp3", launch(), kRate);
    ok = tools::writeMp3("make_sounds", dir / "fireworks_explode.mp3", explode(), kRate) && ok;
    return ok ? 0 : 1;
}
