/*
 * Keeps a book of timers on top of the engine's: a set of managed ids and lists of handles by tag,
 * both belonging to one runtime. performWithDelay fills them; the cancel, pause and resume forms
 * use them and pass each handle on to the engine. Every way to the engine leads through timers(),
 * which empties both books once the runtime's clock is a different one.
 */
#include "ZirvoUtils/ManagedTimers.h"

#include <memory>

#include "ZirvoUtils/utils.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

ManagedTimers& instance() {
    static ManagedTimers t;
    return t;
}

}  // namespace

// An expired or different clock means another runtime. Raising the generation tells wrappers of
// earlier timers that an equal id in managed_ is not theirs.
engine::Timers& ManagedTimers::timers() {
    auto& runtime = engine::Runtime::get();
    if (runtimeClock_.lock() != runtime.clockPtr()) {
        managed_.clear();
        tags_.clear();
        ++generation_;
        runtimeClock_ = runtime.clockPtr();
    }
    return runtime.timers();
}

ManagedTimers& ManagedTimers::get() {
    return instance();
}

void ManagedTimers::reset() {
    auto& t = instance();
    t.managed_.clear();
    t.tags_.clear();
    t.runtimeClock_.reset();
    ++t.generation_;
}

engine::TimerHandle ManagedTimers::performWithDelay(double delayMs, engine::TimerListener listener,
                                                    int iterations, TimerTag tag) {
    if (!listener) return {};
    engine::Timers& engineTimers = timers();  // first: a new runtime starts a new set
    const bool endless = iterations <= 0;
    // The wrapper needs the timer's id, which is known only after start() returns, so it shares
    // this handle and sees it once filled.
    auto handle = std::make_shared<engine::TimerHandle>();
    auto runs = std::make_shared<int>(0);
    const std::uint64_t generation = generation_;
    // A finite timer leaves the managed set at its last run, before its
    // listener runs.
    auto wrapper = [this, handle, runs, iterations, endless, generation,
                    listener = std::move(listener)] {
        // With 3 iterations, runs 1 and 2 keep the id managed and run 3 erases it. Endless timers
        // are not counted.
        if (!endless && ++*runs >= iterations && generation == generation_)
            managed_.erase(handle->id);
        listener();
    };
    engine::TimerOptions options;
    options.iterations = endless ? 0 : iterations;
    options.unmanaged = true;  // the engine's all-timer forms are not the game's
    *handle = engineTimers.start(delayMs, std::move(wrapper), options);
    if (!*handle) return {};
    // Filed before the keep check, so cancelTag still reaches a kept timer.
    if (!tag.name.empty()) tags_[tag.name].push_back(*handle);
    if (tag.keep) return *handle;
    managed_.insert(handle->id);
    return *handle;
}

bool ManagedTimers::cancel(engine::TimerHandle timer) {
    if (!timer) return false;
    managed_.erase(timer.id);
    return timers().cancel(timer);
}

// The all-timer forms ask for the engine's timers before they walk the set
// or the tags: that call forgets both when the runtime has changed.

std::size_t ManagedTimers::cancelTag(const std::string& tag) {
    engine::Timers& engineTimers = timers();
    auto it = tags_.find(tag);
    // Finite timers stay filed after their last run, so the count includes them.
    std::size_t filed = it == tags_.end() ? 0 : it->second.size();
    print("Cancel timer tag = " + tag + " num = " + std::to_string(filed));
    if (it == tags_.end()) return 0;
    for (auto h : it->second) {
        managed_.erase(h.id);
        engineTimers.cancel(h);
    }
    it->second.clear();
    return filed;
}

void ManagedTimers::cancelAll() {
    print("Cancer all timer -----");
    engine::Timers& engineTimers = timers();
    auto all = std::move(managed_);
    managed_.clear();
    // This drops the tags of kept timers too: they run on, but cancelTag no longer finds them.
    tags_.clear();
    for (auto id : all)
        engineTimers.cancel(engine::TimerHandle{id});
}

std::optional<double> ManagedTimers::pause(engine::TimerHandle timer) {
    if (!timer) return std::nullopt;
    return timers().pause(timer);
}

void ManagedTimers::pauseAll() {
    print("Pause all timer -----");
    engine::Timers& engineTimers = timers();
    for (auto id : managed_)
        engineTimers.pause(engine::TimerHandle{id});
}

std::optional<double> ManagedTimers::resume(engine::TimerHandle timer) {
    if (!timer) return std::nullopt;
    return timers().resume(timer);
}

void ManagedTimers::resumeAll() {
    print("Resume all timer -----");
    engine::Timers& engineTimers = timers();
    for (auto id : managed_)
        engineTimers.resume(engine::TimerHandle{id});
}

}  // namespace zirvo
