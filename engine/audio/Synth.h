#pragma once
// The software synthesizer (FluidSynth) as the mixer's second source. It has no
// audio driver of its own: the mixer pulls it with render() inside the audio
// callback, so notes and channel sounds share one clock.
//
// Every call is safe from the main thread while the audio thread renders.
// Calls report failure (false, or -1 for a SoundFont) before init(), after
// quit(), and for arguments FluidSynth refuses (channel 0..15, key 0..127).
#include <filesystem>
#include <mutex>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace engine {

class Synth {
  public:
    Synth();
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Creates the synthesizer at the mixer's rate (44,100 Hz). True when it
    // runs (also when it already did); false after quit().
    bool init();
    bool isInited() const;

    // Loads a SoundFont 2 file; its id (above 0), or -1 with a logged error.
    int loadSoundFont(const std::filesystem::path& path, bool resetPresets = true);
    bool unloadSoundFont(int id);

    bool programChange(int channel, int program);
    // The velocity is rounded and clamped to 1..127 (see midiVelocity).
    bool noteOn(int channel, int key, double velocity);
    bool noteOff(int channel, int key);
    bool controlChange(int channel, int controller, int value);
    // Releases every sounding note on every channel.
    bool allNotesOff();
    // All notes off, controllers and programs back to their defaults.
    bool reset();

    // While suspended the mixer does not pull the synthesizer: it is silent and
    // its time stands still. Both are failures after quit().
    bool suspend();
    bool resume();

    // Shuts the synthesizer down for good; every later call fails.
    void quit();

    // Writes frames of interleaved stereo; false (out untouched) when there is
    // nothing to pull: not started, suspended or quit. Audio thread.
    bool render(float* out, int frames);

    // A velocity as the synthesizer takes it: rounded, then 1..127 (a velocity
    // of 0 would be a note-off in MIDI; a note asked for should sound).
    static int midiVelocity(double velocity);

  private:
    enum class State { Idle, Running, Quit };

    mutable std::mutex mutex_;
    State state_ = State::Idle;
    bool suspended_ = false;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
};

}  // namespace engine
