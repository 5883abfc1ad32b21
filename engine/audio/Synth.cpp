/*
 * Wraps one FluidSynth instance in a mutex, so the main thread can play notes while the audio
 * thread pulls samples through render(). The state runs one way, from Idle through init() to
 * Running, and quit() ends it for good; an init() that fails stays Idle and can be tried again.
 * Calls that need the instance check the state under the lock before they touch it. Suspension is
 * a separate flag that only render() looks at, so notes and controllers are still accepted
 * meanwhile.
 */
#include "engine/audio/Synth.h"

#include <fluidsynth.h>

#include <cmath>
#include <string>
#include <system_error>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Registered for panics, errors and warnings only, so whatever is not a warning is logged as an
// error. A null message is replaced, as a string cannot be built from one.
void fluidLog(int level, const char* message, void*) {
    const std::string text = std::string("synth: ") + (message ? message : "");
    if (level == FLUID_WARN)
        logWarning(text);
    else
        logError(text);
}

// FluidSynth's log handlers belong to the whole process, so they are set once for all instances. A
// null handler silences its level.
void routeFluidLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, fluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, fluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, fluidLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

Synth::Synth() = default;

Synth::~Synth() {
    quit();
}

// NaN is caught first: it would slip past both range tests, and converting it to int is undefined.
// Otherwise 0.4 becomes 1, 99.5 becomes 100 and 300 becomes 127.
int Synth::midiVelocity(double velocity) {
    if (std::isnan(velocity)) return 1;
    const double v = std::round(velocity);
    if (v < 1) return 1;
    if (v > 127) return 127;
    return static_cast<int>(v);
}

bool Synth::init() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Running) return true;
    if (state_ == State::Quit) return false;
    // Comes before the first FluidSynth call, so that messages from creation already reach the
    // engine's log.
    routeFluidLogs();
    settings_ = new_fluid_settings();
    if (!settings_) {
        logError("synth: cannot create settings");
        return false;
    }
    // Must be set before the synthesizer is created from these settings. At another rate its notes
    // would be out of tune in the mix.
    fluid_settings_setnum(settings_, "synth.sample-rate", Sound::kRate);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        logError("synth: cannot create the synthesizer");
        // Clears up fully, so a later init() starts afresh and leaks nothing.
        delete_fluid_settings(settings_);
        settings_ = nullptr;
        return false;
    }
    state_ = State::Running;
    return true;
}

bool Synth::isInited() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Running;
}

int Synth::loadSoundFont(const std::filesystem::path& path, bool resetPresets) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) {
        logError("synth: cannot load " + path.string() + ": the synthesizer is not running");
        return -1;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        logError("synth: cannot load " + path.string() + ": no such file");
        return -1;
    }
    // Checked first: FluidSynth's other loaders complain loudly about files
    // that are not theirs.
    const int id = fluid_is_soundfont(path.c_str())
                       ? fluid_synth_sfload(synth_, path.c_str(), resetPresets ? 1 : 0)
                       : FLUID_FAILED;
    // A file that fails the check and one that fails to load both arrive here.
    if (id == FLUID_FAILED) {
        logError("synth: cannot load " + path.string() + ": not a SoundFont 2 file");
        return -1;
    }
    return id;
}

bool Synth::unloadSoundFont(int id) {
    std::lock_guard lock(mutex_);
    // Also turns away the -1 of a failed load. The 1 passed below makes FluidSynth assign the
    // channels' presets anew once the font is gone.
    if (state_ != State::Running || id <= 0) return false;
    return fluid_synth_sfunload(synth_, id, 1) == FLUID_OK;
}

bool Synth::programChange(int channel, int program) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running || !inRange(program, 0, 127)) return false;
    // The channel is not checked here; FluidSynth refuses a bad one and that comes back as false.
    return fluid_synth_program_change(synth_, channel, program) == FLUID_OK;
}

bool Synth::noteOn(int channel, int key, double velocity) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running || !inRange(key, 0, 127)) return false;
    return fluid_synth_noteon(synth_, channel, key, midiVelocity(velocity)) == FLUID_OK;
}

bool Synth::noteOff(int channel, int key) {
    std::lock_guard lock(mutex_);
    // The channel is checked here because FluidSynth's result is ignored below, and a bad channel
    // would otherwise count as success.
    if (state_ != State::Running || !inRange(key, 0, 127) ||
        !inRange(channel, 0, fluid_synth_count_midi_channels(synth_) - 1))
        return false;
    // FluidSynth reports a key that was not sounding as a failure; for the
    // caller that is a note-off done.
    fluid_synth_noteoff(synth_, channel, key);
    return true;
}

bool Synth::controlChange(int channel, int controller, int value) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running || !inRange(controller, 0, 127) || !inRange(value, 0, 127))
        return false;
    return fluid_synth_cc(synth_, channel, controller, value) == FLUID_OK;
}

bool Synth::allNotesOff() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return false;
    // Channel -1 means all of them. Notes enter their release phase, so their tails may still be
    // heard.
    return fluid_synth_all_notes_off(synth_, -1) == FLUID_OK;
}

bool Synth::reset() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running) return false;
    return fluid_synth_system_reset(synth_) == FLUID_OK;
}

// Allowed before init() too: the flag is kept, so the synthesizer then starts out silent.
bool Synth::suspend() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Quit) return false;
    suspended_ = true;
    return true;
}

bool Synth::resume() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Quit) return false;
    suspended_ = false;
    return true;
}

// The lock makes this wait for a render() in progress. The synthesizer is deleted before the
// settings it was made from. A second call, such as the destructor's, finds both null and deletes
// nothing.
void Synth::quit() {
    std::lock_guard lock(mutex_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    state_ = State::Quit;
}

bool Synth::render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Running || suspended_ || frames <= 0) return false;
    // Both sides go into one buffer, left from index 0 and right from index 1, each in steps of 2,
    // which gives L R L R.
    return fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
}

}  // namespace engine
