#pragma once
// Every timer of the game goes through this one managed set, on the engine's
// timers: string tags, and cancel, pause and resume of all managed timers at
// once. A timer started as `keep` (the library's `true` tag) is never touched
// by the all-timer forms. Listeners are called with no argument.
//
// The per-handle forms do nothing for an empty handle; the all-timer forms
// are their own calls.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Timers.h"

namespace zirvo {

struct TimerTag {
    std::string name;   // files the timer under this tag when not empty
    bool keep = false;  // outside the managed set: the all-timer forms leave it alone
};

class ManagedTimers {
  public:
    static ManagedTimers& get();
    // Forgets every managed timer and tag (the engine's timers are untouched).
    static void reset();

    // Runs `listener` after delayMs, `iterations` times (0 or less: endless).
    engine::TimerHandle performWithDelay(double delayMs, engine::TimerListener listener,
                                         int iterations = 1, TimerTag tag = {});

    // One timer: cancelled through the engine and out of the managed set.
    bool cancel(engine::TimerHandle timer);
    // Every timer filed under the tag; the tag is then empty. Gives how many
    // were filed.
    std::size_t cancelTag(const std::string& tag);
    // Every managed timer, endless ones included; every tag is forgotten.
    void cancelAll();

    std::optional<double> pause(engine::TimerHandle timer);
    void pauseAll();
    std::optional<double> resume(engine::TimerHandle timer);
    void resumeAll();

    bool isManaged(engine::TimerHandle timer) const { return managed_.count(timer.id) != 0; }
    std::size_t managedCount() const { return managed_.size(); }

  private:
    // Handles name timers of one runtime: when the runtime changes (a new
    // app), the set and the tags of the old one are forgotten.
    engine::Timers& timers();

    std::weak_ptr<engine::Clock> runtimeClock_;
    std::set<std::uint64_t> managed_;  // `managedTimers`, by handle
    std::map<std::string, std::vector<engine::TimerHandle>> tags_;
    std::uint64_t generation_ = 0;  // timers of an earlier reset leave nothing behind
};

// The library's timer operations, by their usual names.
namespace timer {
inline engine::TimerHandle performWithDelay(double delayMs, engine::TimerListener listener,
                                            int iterations = 1, TimerTag tag = {}) {
    return ManagedTimers::get().performWithDelay(delayMs, std::move(listener), iterations,
                                                 std::move(tag));
}
inline bool cancel(engine::TimerHandle t) {
    return ManagedTimers::get().cancel(t);
}
inline std::size_t cancelTag(const std::string& tag) {
    return ManagedTimers::get().cancelTag(tag);
}
inline void cancelAll() {
    ManagedTimers::get().cancelAll();
}
inline std::optional<double> pause(engine::TimerHandle t) {
    return ManagedTimers::get().pause(t);
}
inline void pauseAll() {
    ManagedTimers::get().pauseAll();
}
inline std::optional<double> resume(engine::TimerHandle t) {
    return ManagedTimers::get().resume(t);
}
inline void resumeAll() {
    ManagedTimers::get().resumeAll();
}
}  // namespace timer

}  // namespace zirvo
