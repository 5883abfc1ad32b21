#pragma once
// The one module that talks to the synthesizer plug-in. It turns the plug-in's
// plain operations into what the sound layer needs: an availability check
// with reloads, start and SoundFont loading with retries and a completion
// callback, programs, notes with and without a timed end, and quitting; and
// it forwards the app's suspend and resume to the plug-in.
//
// The plug-in is the engine's synthesizer where the system has one; elsewhere
// a stand-in whose every operation does nothing and answers nothing, so
// starting fails there after its retries.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZirvoUtils/SoundManager.h"
#include "engine/runtime/Timers.h"

// The plug-in's operations. Calls are synchronous; an empty answer is the
// plug-in's "nothing".
class FluidPlugin {
  public:
    virtual ~FluidPlugin() = default;
    virtual bool isAvailable() = 0;
    virtual std::optional<bool> tryLoadLibs() = 0;
    virtual std::optional<bool> fluidInit(int sampleRate) = 0;
    // A SoundFont id, above 0 on success.
    virtual std::optional<int> fluidSfLoad(const std::string& path, int resetPresets) = 0;
    virtual void fluidProgramChange(int channel, int program) = 0;
    virtual void fluidNoteOn(int channel, int key, double velocity) = 0;
    virtual void fluidNoteOff(int channel, int key) = 0;
    virtual void fluidControlChange(int channel, int controller, int value) = 0;
    virtual void fluidSuspend() = 0;
    virtual void fluidResume() = 0;
    virtual void fluidQuit() = 0;
    virtual void fluidSfUnload(int id) = 0;
    virtual std::optional<std::vector<std::string>> fluidGetListPrograms(int id) = 0;
    virtual std::optional<int> fluidPlay(const std::string& path) = 0;
    virtual void fluidStop(int id) = 0;
    virtual void fluidSystemReset() = 0;
};

// The engine's synthesizer (FluidSynth inside the mixer) as the plug-in.
std::shared_ptr<FluidPlugin> makeEngineFluidPlugin();
// The plug-in of a machine without a synthesizer.
std::shared_ptr<FluidPlugin> makeStandInFluidPlugin();

class KSFluidSynth : public zirvo::SynthesizerWrapper {
  public:
    static constexpr int PROGRAM_PIANO = 0;
    static constexpr int PROGRAM_VIOLIN = 40;
    static constexpr int PROGRAM_GUITAR = 24;
    static constexpr int PROGRAM_SYNTH = 51;
    static constexpr int CONTROL_MOD_WHELL = 1;
    static constexpr int CONTROL_VOLUME = 7;
    static constexpr int CONTROL_PAN = 10;
    static constexpr int CONTROL_SUSTAIN = 64;
    static constexpr int CONTROL_REVERB = 91;
    static constexpr int CONTROL_TREMOLO = 92;
    static constexpr int CONTROL_CHORUS = 93;
    static constexpr int CONTROL_DETUNE = 94;
    static constexpr int CONTROL_PHASER = 95;

    static constexpr int kSampleRate = 44100;
    static constexpr double kRetryDelayMs = 100;
    static constexpr int kAttempts = 3;

    static KSFluidSynth& get();
    // Chooses the plug-in (the engine's synthesizer where the system has one,
    // else the stand-in, unless one is given) and forwards the running app's
    // suspend and resume to it.
    static void load(std::shared_ptr<FluidPlugin> plugin = nullptr);
    // As never loaded (tests start clean); pending timers do nothing after it.
    static void reset();

    bool isAvailable = false;
    bool inited = false;
    std::optional<int> resultLoad;
    std::optional<int> currentPlay;

    FluidPlugin& plugin() { return *plugin_; }

    // ---- what the sound layer calls
    void checkAvailable(Done done) override;
    void init(Done done) override;
    void loadSounfont(const std::string& fileName, std::optional<engine::BaseDir> directory,
                      Done done, std::optional<std::string> path = std::nullopt) override;
    void setInstrument(int channel, int program) override;
    engine::TimerHandle playNote(const zirvo::SoundNote& note) override;
    void playNoteOn(const zirvo::SoundNote& note) override;
    void playNoteOff(const zirvo::SoundNote& note) override;

    // ---- what the screens call
    // Shuts the plug-in down; note ends still pending never reach it.
    void quit();
    void suspend();
    void resume();

    // ---- the rest of the wrapper
    void reInit();
    void unloadSoundfont();
    std::optional<std::vector<std::string>> getListPrograms();
    void setChannelInstrument(int channel, int program) { setInstrument(channel, program); }
    std::optional<int> playMIDI(const std::string& fileName,
                                std::optional<engine::BaseDir> directory = std::nullopt);
    void stop(std::optional<int> id);

    // Runs the job up to three times, 100 ms apart, the first 100 ms from now,
    // until the test holds; done gets the outcome.
    void retryJob(std::function<void()> job, std::function<bool()> test, Done done);

  private:
    void attempt(std::shared_ptr<std::function<void()>> job,
                 std::shared_ptr<std::function<bool()>> test, Done done, int number);

    std::shared_ptr<FluidPlugin> plugin_ = makeStandInFluidPlugin();
    std::set<std::uint64_t> noteEnds_;  // pending timed note ends
    bool quit_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
