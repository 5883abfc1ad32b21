#pragma once
// A decoded sound: stereo float frames at the mixer's rate, shared between the
// game (which holds the handle) and the mixer (while a channel plays it).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

class Sound {
  public:
    static constexpr int kRate = 44100;

    // Frames at kRate, as decoded (a release does not change it).
    std::size_t frames() const { return frames_; }
    double durationMs() const { return frames_ * 1000.0 / kRate; }
    // A stream keeps one play position across plays and plays on one channel at a time.
    bool isStream() const { return stream_; }

    // Decodes the whole file and resamples it to kRate; null (and a logged
    // error) for a missing, unreadable or empty file. Any thread.
    static std::shared_ptr<Sound> decode(const std::filesystem::path& path, bool stream);

    Sound(std::vector<float> interleavedStereo, bool stream);

  private:
    friend class Audio;

    // Guarded by the mixer's lock once the sound is known to the mixer.
    std::vector<float> pcm_;  // L R L R ...
    std::size_t frames_;
    bool stream_;
    bool released_ = false;
    double streamPos_ = 0;  // frames
};

using SoundPtr = std::shared_ptr<Sound>;

}  // namespace engine
