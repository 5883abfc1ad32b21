#include "play/KSFluidSynth.h"

#include "ZirvoUtils/ManagedTimers.h"
#include "engine/audio/Audio.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"

namespace {

class EngineFluidPlugin final : public FluidPlugin {
  public:
    bool isAvailable() override { return true; }
    std::optional<bool> tryLoadLibs() override { return true; }
    // The requested sample rate is not used here. A failed start becomes an empty answer, which
    // the wrapper's test counts as false and retries.
    std::optional<bool> fluidInit(int) override {
        if (!synth().init()) return std::nullopt;
        return true;
    }
    std::optional<int> fluidSfLoad(const std::string& path, int resetPresets) override {
        return synth().loadSoundFont(path, resetPresets != 0);
    }
    void fluidProgramChange(int channel, int program) override {
        synth().programChange(channel, program);
    }
    void fluidNoteOn(int channel, int key, double velocity) override {
        synth().noteOn(channel, key, velocity);
    }
    void fluidNoteOff(int channel, int key) override { synth().noteOff(channel, key); }
    void fluidControlChange(int channel, int controller, int value) override {
        synth().controlChange(channel, controller, value);
    }
    void fluidSuspend() override { synth().suspend(); }
    void fluidResume() override { synth().resume(); }
    void fluidQuit() override { synth().quit(); }
    void fluidSfUnload(int id) override { synth().unloadSoundFont(id); }
    // The engine's synthesizer lists no presets and plays no MIDI files itself.
    std::optional<std::vector<std::string>> fluidGetListPrograms(int) override {
        return std::nullopt;
    }
    std::optional<int> fluidPlay(const std::string&) override { return std::nullopt; }
    void fluidStop(int) override {}
    void fluidSystemReset() override { synth().reset(); }

  private:
    static engine::Synth& synth() { return engine::Audio::get().synth(); }
};

// Claims to be available, so checkAvailable() succeeds at once; it is init() that then fails,
// after its last attempt.
class StandInFluidPlugin final : public FluidPlugin {
  public:
    bool isAvailable() override { return true; }
    std::optional<bool> tryLoadLibs() override { return std::nullopt; }
    std::optional<bool> fluidInit(int) override { return std::nullopt; }
    std::optional<int> fluidSfLoad(const std::string&, int) override { return std::nullopt; }
    void fluidProgramChange(int, int) override {}
    void fluidNoteOn(int, int, double) override {}
    void fluidNoteOff(int, int) override {}
    void fluidControlChange(int, int, int) override {}
    void fluidSuspend() override {}
    void fluidResume() override {}
    void fluidQuit() override {}
    void fluidSfUnload(int) override {}
    std::optional<std::vector<std::string>> fluidGetListPrograms(int) override {
        return std::nullopt;
    }
    std::optional<int> fluidPlay(const std::string&) override { return std::nullopt; }
    void fluidStop(int) override {}
    void fluidSystemReset() override {}
};

// The slot holds a pointer rather than the object itself, so reset() can put a fresh wrapper in
// its place. References obtained from get() before that are no longer valid.
std::unique_ptr<KSFluidSynth>& instance() {
    static auto s = std::make_unique<KSFluidSynth>();
    return s;
}

// The wrapper's timers belong to no screen: the game's all-timer pause leaves them.
engine::TimerHandle later(double ms, engine::TimerListener fn) {
    return zirvo::timer::performWithDelay(ms, std::move(fn), 1, zirvo::TimerTag{"", true});
}

}  // namespace

std::shared_ptr<FluidPlugin> makeEngineFluidPlugin() {
    return std::make_shared<EngineFluidPlugin>();
}

std::shared_ptr<FluidPlugin> makeStandInFluidPlugin() {
    return std::make_shared<StandInFluidPlugin>();
}

KSFluidSynth& KSFluidSynth::get() {
    return *instance();
}

void KSFluidSynth::load(std::shared_ptr<FluidPlugin> plugin) {
    auto& s = get();
    // A plug-in passed in wins over the system's capability.
    if (!plugin)
        plugin = engine::System::get().has(engine::Capability::Synthesizer)
                     ? makeEngineFluidPlugin()
                     : makeStandInFluidPlugin();
    s.plugin_ = std::move(plugin);
    // Forwarded whether or not the synthesizer was started. The slots outlive
    // a reset harmlessly: they ask whether this wrapper is still the one.
    if (auto* app = engine::App::current()) {
        std::weak_ptr<bool> alive = s.alive_;
        app->suspended.connect([alive] {
            if (auto a = alive.lock(); a && *a) get().suspend();
        });
        app->resumed.connect([alive] {
            if (auto a = alive.lock(); a && *a) get().resume();
        });
    }
}

void KSFluidSynth::reset() {
    auto& s = instance();
    *s->alive_ = false;
    // Only note ends are tracked by id. A pending retry is not cancelled here: when it fires, it
    // finds the flag gone and reports false to its caller.
    for (auto id : s->noteEnds_)
        zirvo::timer::cancel(engine::TimerHandle{id});
    s = std::make_unique<KSFluidSynth>();
}

// ---- retries

void KSFluidSynth::retryJob(std::function<void()> job, std::function<bool()> test, Done done) {
    // Job and test are shared, so every attempt runs the same two objects instead of copies with
    // their own state.
    attempt(std::make_shared<std::function<void()>>(std::move(job)),
            std::make_shared<std::function<bool()>>(std::move(test)), std::move(done), 1);
}

void KSFluidSynth::attempt(std::shared_ptr<std::function<void()>> job,
                           std::shared_ptr<std::function<bool()>> test, Done done, int number) {
    // Each attempt waits first, so a job that keeps failing runs at about 100, 200 and 300 ms, and
    // done(false) follows the third run. The flag is checked before the job because the job may
    // use the wrapper.
    later(kRetryDelayMs, [alive = std::weak_ptr<bool>(alive_), job, test, done, number] {
        // A wrapper replaced meanwhile has not started: its caller still hears so.
        if (auto a = alive.lock(); !a || !*a) {
            if (done) done(false);
            return;
        }
        (*job)();
        // The test can follow directly, as the plug-in's calls are synchronous.
        if ((*test)()) {
            if (done) done(true);
        } else if (number < kAttempts) {
            get().attempt(job, test, done, number + 1);
        } else if (done) {
            done(false);
        }
    });
}

// ---- starting

void KSFluidSynth::checkAvailable(Done done) {
    isAvailable = plugin_->isAvailable();
    // Here the callback runs before this method returns; on the retry path it comes from a timer
    // at least 100 ms later. Callers must cope with both.
    if (isAvailable) {
        if (done) done(true);
        return;
    }
    // The job stores its outcome in isAvailable and the test reads it back; an empty answer counts
    // as false.
    retryJob([this] { isAvailable = plugin_->tryLoadLibs().value_or(false); },
             [this] { return isAvailable; }, std::move(done));
}

void KSFluidSynth::init(Done done) {
    // Shared between job and test, which both run after this method has returned.
    auto result = std::make_shared<std::optional<bool>>();
    retryJob([this, result] { *result = plugin_->fluidInit(kSampleRate); },
             [result] { return result->value_or(false); },
             [this, done = std::move(done)](bool ok) {
                 // Success is reported only from an attempt that found this wrapper alive, so the
                 // captured pointer is still valid on this branch.
                 if (ok) inited = true;
                 if (done) done(ok);
             });
}

void KSFluidSynth::loadSounfont(const std::string& fileName,
                                std::optional<engine::BaseDir> directory, Done done,
                                std::optional<std::string> path) {
    // A path given by the caller is used as it is, without the existence check made for a file
    // name.
    if (!path) {
        const auto base = engine::Directories::base(directory.value_or(engine::BaseDir::Resource));
        const auto full = engine::safeJoin(base, fileName);
        if (full && engine::Files::exists(*full)) path = full->string();
    }
    // A missing file fails at once, without retries, and the callback runs before this method
    // returns.
    if (!path) {
        if (done) done(false);
        return;
    }
    // An id of 0 or below counts as failure but stays in resultLoad, which is why
    // unloadSoundfont() tests the value and not just its presence.
    retryJob([this, p = *path] { resultLoad = plugin_->fluidSfLoad(p, 1); },
             [this] { return resultLoad.value_or(0) > 0; }, std::move(done));
}

// ---- notes

void KSFluidSynth::setInstrument(int channel, int program) {
    if (quit_) return;
    plugin_->fluidProgramChange(channel, program);
}

engine::TimerHandle KSFluidSynth::playNote(const zirvo::SoundNote& note) {
    if (quit_) return {};
    plugin_->fluidNoteOn(note.channel, note.key, note.velocity);
    // The timer's callback needs its own id to leave noteEnds_, but the id exists only once the
    // timer does. The shared handle is captured empty and filled in by the assignment.
    auto handle = std::make_shared<engine::TimerHandle>();
    *handle = later(note.duration, [alive = std::weak_ptr<bool>(alive_), handle, note] {
        // Nothing of the wrapper may be touched before this check; get() could already return
        // another one.
        if (auto a = alive.lock(); !a || !*a) return;
        auto& s = get();
        s.noteEnds_.erase(handle->id);
        if (s.quit_) return;
        // The pedal goes up before the note-off, since a held sustain pedal would let the note
        // ring on. It acts on the whole channel, not just on this key.
        s.plugin_->fluidControlChange(note.channel, CONTROL_SUSTAIN, 0);
        s.plugin_->fluidNoteOff(note.channel, note.key);
    });
    // Only a timer that was really made is tracked for cancelling.
    if (*handle) noteEnds_.insert(handle->id);
    return *handle;
}

void KSFluidSynth::playNoteOn(const zirvo::SoundNote& note) {
    if (quit_) return;
    plugin_->fluidNoteOn(note.channel, note.key, note.velocity);
}

void KSFluidSynth::playNoteOff(const zirvo::SoundNote& note) {
    if (quit_) return;
    // Same order as for a timed note: pedal first, then the key.
    plugin_->fluidControlChange(note.channel, CONTROL_SUSTAIN, 0);
    plugin_->fluidNoteOff(note.channel, note.key);
}

// ---- the app's events and the end

void KSFluidSynth::quit() {
    plugin_->fluidQuit();
    // Nothing in this class clears the flag again; only reset(), with its new wrapper, allows
    // notes after this.
    quit_ = true;
    for (auto id : noteEnds_)
        zirvo::timer::cancel(engine::TimerHandle{id});
    noteEnds_.clear();
}

void KSFluidSynth::suspend() {
    plugin_->fluidSuspend();
}

void KSFluidSynth::resume() {
    plugin_->fluidResume();
}

// ---- the rest

void KSFluidSynth::reInit() {
    plugin_->tryLoadLibs();
}

void KSFluidSynth::unloadSoundfont() {
    if (resultLoad.value_or(0) > 0) {
        plugin_->fluidSfUnload(*resultLoad);
        // Forgetting the id keeps a second call from unloading the same SoundFont twice.
        resultLoad.reset();
    }
}

std::optional<std::vector<std::string>> KSFluidSynth::getListPrograms() {
    if (!resultLoad) return std::nullopt;
    return plugin_->fluidGetListPrograms(*resultLoad);
}

std::optional<int> KSFluidSynth::playMIDI(const std::string& fileName,
                                          std::optional<engine::BaseDir> directory) {
    const auto base = engine::Directories::base(directory.value_or(engine::BaseDir::Resource));
    const auto full = engine::safeJoin(base, fileName);
    if (!full) return std::nullopt;
    // Overwrites the previous id, also with an empty answer when the plug-in cannot play the file.
    currentPlay = plugin_->fluidPlay(full->string());
    return currentPlay;
}

void KSFluidSynth::stop(std::optional<int> id) {
    if (id) plugin_->fluidStop(*id);
    // The reset is sent with or without an id.
    plugin_->fluidSystemReset();
    currentPlay.reset();
}
