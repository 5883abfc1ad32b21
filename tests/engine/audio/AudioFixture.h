#pragma once
// Helpers for the audio tests: a temporary folder, sound files written with
// libsndfile, log capture, and measures of rendered sound.
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace audiotest {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = engine::Audio::kRate;
inline const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "keylark-audio-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Writes frames of `channels` channels; sample(frame, channel) gives each value.
inline void writeSoundFile(const std::filesystem::path& path, int format, int rate, int channels,
                           int frames, const std::function<float(int, int)>& sample) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(std::string("sf_open for writing: ") + sf_strerror(nullptr));
    std::vector<float> data(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<std::size_t>(i) * channels + c] = sample(i, c);
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
}

inline std::function<float(int, int)> sine(double hz, int rate, float amplitude = 0.5f) {
    return [=](int i, int) {
        return amplitude * static_cast<float>(std::sin(2 * kPi * hz * i / rate));
    };
}

// An in-memory sound whose left and right are given per frame.
inline engine::SoundPtr makeSound(int frames, const std::function<float(int)>& left,
                                  const std::function<float(int)>& right = nullptr,
                                  bool stream = false) {
    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        pcm[2 * i] = left(i);
        pcm[2 * i + 1] = right ? right(i) : left(i);
    }
    return std::make_shared<engine::Sound>(std::move(pcm), stream);
}

inline engine::SoundPtr constantSound(int frames, float value) {
    return makeSound(frames, [=](int) { return value; });
}

// Frame i of the sound holds i / frames: the value heard tells the position.
inline engine::SoundPtr rampSound(int frames, bool stream = false) {
    return makeSound(
        frames, [=](int i) { return static_cast<float>(i) / frames; }, nullptr, stream);
}

// Interleaved stereo.
inline std::vector<float> render(engine::Audio& audio, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.f);
    if (!audio.render(out.data(), frames)) throw std::runtime_error("render refused");
    return out;
}

inline float left(const std::vector<float>& v, int frame) {
    return v[2 * frame];
}

// Frames from the start up to the last one with sound in it.
inline int soundingFrames(const std::vector<float>& v) {
    for (int i = static_cast<int>(v.size() / 2) - 1; i >= 0; --i)
        if (v[2 * i] != 0.f || v[2 * i + 1] != 0.f) return i + 1;
    return 0;
}

inline double rms(const std::vector<float>& v, std::size_t firstFrame = 0,
                  std::size_t frames = SIZE_MAX) {
    const std::size_t end =
        std::min(v.size() / 2, frames == SIZE_MAX ? SIZE_MAX : firstFrame + frames);
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = firstFrame; i < end; ++i, ++n)
        sum += double(v[2 * i]) * v[2 * i] + double(v[2 * i + 1]) * v[2 * i + 1];
    return n ? std::sqrt(sum / (2.0 * n)) : 0;
}

// Fundamental of the left channel from the autocorrelation peak (50 Hz to 2 kHz);
// a strong harmonic does not fool it as it fools a spectrum peak.
inline double fundamentalHz(const std::vector<float>& v, std::size_t firstFrame,
                            std::size_t frames) {
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = v[2 * (firstFrame + i)];
    const int minLag = kRate / 2000, maxLag = kRate / 50;
    std::vector<double> r(maxLag + 2, 0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double s = 0;
        for (std::size_t i = 0; i + lag < frames; ++i)
            s += x[i] * x[i + lag];
        r[lag] = s / double(frames - lag);
    }
    // The first peak that comes near the best one is the period (not a multiple of it).
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, r[lag]);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            // Parabolic refinement of the peak.
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double den = a - 2 * b + c;
            const double shift = den != 0 ? 0.5 * (a - c) / den : 0;
            return kRate / (lag + shift);
        }
    }
    return 0;
}

class LogCapture {
  public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, std::string_view m) {
            lines.push_back({level, std::string(m)});
        });
    }
    ~LogCapture() { engine::setLogSink(previous_); }
    bool has(engine::LogLevel level, const std::string& part) const {
        for (const auto& l : lines)
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<Line> lines;

  private:
    engine::LogSink previous_;
};

}  // namespace audiotest
