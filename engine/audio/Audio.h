#pragma once
// The process's sound output: 32 numbered channels that play decoded sounds,
// and the synthesizer, mixed in one audio callback (44,100 Hz stereo float,
// 256-frame buffers).
//
// Everything here is for the main thread. Completion callbacks never run on
// the audio thread: they are posted to the main loop (engine::runPosted).
// Tests do not open a device; they pull the same mix with render().
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/Sound.h"
#include "engine/audio/Synth.h"

namespace engine {

struct PlayEnded {
    int channel = 0;
    bool completed = false;  // played to its end (or its duration limit); false: stopped
    SoundPtr sound;
};

struct PlayOptions {
    int channel = 0;        // 1..32; 0 takes the first free channel
    int loops = 0;          // plays after the first; -1 without end
    double durationMs = 0;  // above 0: the play ends after this much playing time
    double pitch = 1;       // playback rate from the first frame (as setPitch)
    std::function<void(const PlayEnded&)> onComplete;
};

class Audio {
  public:
    static constexpr int kChannels = 32;
    static constexpr int kRate = Sound::kRate;
    static constexpr int kBufferFrames = 256;

    // The process-wide mixer; reset() closes it and drops its channels without
    // calling their callbacks (tests start clean).
    static Audio& get();
    static void reset();

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Starts the audio device. Where none opens, SDL's silent "dummy" driver
    // takes its place (said once in the log), so time runs on as with sound.
    // False only when not even that opens.
    bool open();
    void close();
    bool isOpen() const { return device_ != 0; }
    // The SDL driver in use ("dummy" when silent); empty when closed.
    std::string driverName() const;

    // The same mix as the device's, into interleaved stereo; only while no
    // device is open (false, out untouched, otherwise).
    bool render(float* out, int frames);

    // Decode the whole file (WAV, OGG, MP3, FLAC ...), resampled to 44,100 Hz.
    // Null, with a logged error, for a missing or corrupt file. A stream is
    // decoded whole too; what sets it apart is its one kept play position.
    SoundPtr loadSound(const std::filesystem::path& path);
    SoundPtr loadStream(const std::filesystem::path& path);
    // Stops every channel playing it and frees its data; it plays no more.
    void release(const SoundPtr& sound);

    // The channel used, or 0 when nothing plays (no sound, released, bad
    // channel, no free channel, a stream already playing). A busy channel
    // given by number is stopped first. Volume stays the channel's; fade,
    // pitch and pause belong to the play and start anew.
    int play(const SoundPtr& sound, PlayOptions options = {});

    // The first channel numbered `from` or above with nothing on it; 0 if none.
    int findFreeChannel(int from = 1) const;
    // A sound is on it and not paused.
    bool isChannelPlaying(int channel) const;

    bool stop(int channel);  // 0: every channel
    void stopAll();
    bool pause(int channel);
    bool resume(int channel);
    // Fades the current play out over ms (linearly), then stops it.
    bool fadeOut(int channel, int ms);
    // Playback rate of the current play: 2 is an octave up and half as long.
    bool setPitch(int channel, double factor);
    // The rate of the channel's play; 0 when nothing plays on it.
    double pitch(int channel) const;
    // Back to the start, also while it plays.
    bool rewind(const SoundPtr& stream);

    // 0..1, clamped. Channel volumes default to 1 and keep across plays.
    void setVolume(int channel, double volume);
    double volume(int channel) const;
    // Scales the whole output, synthesizer included.
    void setMasterVolume(double volume);
    double masterVolume() const;

    Synth& synth() { return synth_; }

  private:
    struct Play {
        SoundPtr sound;
        std::function<void(const PlayEnded&)> onComplete;
        double pos = 0;  // frames into the sound
        double pitch = 1;
        int loopsLeft = 0;
        std::int64_t limitFrames = -1;
        std::int64_t playedFrames = 0;
        float fadeGain = 1;
        float fadeStep = 0;
        bool paused = false;
    };
    struct Channel {
        Play play;
        bool active = false;
        double volume = 1;
    };

    static void deviceCallback(void* self, std::uint8_t* stream, int len);
    void mix(float* out, int frames);
    void mixBlock(float* out, int frames);
    // Ends the channel's play and hands back what is left to report. Lock held.
    PlayEnded takeEnded(int channel, bool completed,
                        std::function<void(const PlayEnded&)>& onComplete);
    static void post(PlayEnded ended, std::function<void(const PlayEnded&)> onComplete);
    static bool valid(int channel) { return channel >= 1 && channel <= kChannels; }

    mutable std::mutex mutex_;
    std::array<Channel, kChannels + 1> channels_{};  // 1-based
    double master_ = 1;

    Synth synth_;
    std::uint32_t device_ = 0;
    bool ownsDummyDriver_ = false;
    bool ownsSubsystem_ = false;
    bool saidSilent_ = false;
};

}  // namespace engine
