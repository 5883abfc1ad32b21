#pragma once
// One-shot and repeating timers on the loop's clock. Listeners take no
// argument. A handle names one timer; the empty handle names none, so every
// per-handle call given it does nothing. The all-timer forms are separate
// calls and leave "unmanaged" timers alone.
//
// A repeating timer that fell behind (a long frame) fires once for every period
// that came due, in time order with the other timers; a timer with a delay of
// 0 fires at most once per update. Timers started by a listener wait for the
// next update.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"

namespace engine {

struct TimerHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TimerHandle, TimerHandle) = default;
};

using TimerListener = std::function<void()>;

struct TimerOptions {
    int iterations = 1;      // runs before the timer ends; 0 or less: endless
    std::string tag;         // empty: no tag; see cancelTag
    bool unmanaged = false;  // cancelAll/pauseAll/resumeAll leave it alone
};

class Timers {
  public:
    explicit Timers(const Clock& clock) : clock_(clock) {}

    // Fires `listener` after delayMs (negative counts as 0), then every delayMs
    // until the iterations are used up. An empty listener starts nothing and
    // gives the empty handle.
    TimerHandle start(double delayMs, TimerListener listener, TimerOptions options = {});

    // Per-handle forms. Each does nothing for the empty handle or for a timer
    // that ran out or was cancelled (false / nullopt).
    bool cancel(TimerHandle h);
    // Stops the countdown and gives the time that was left; pausing a paused
    // timer changes nothing and gives the same time.
    std::optional<double> pause(TimerHandle h);
    // Restarts the countdown with the time that was left, and gives it.
    std::optional<double> resume(TimerHandle h);

    bool isActive(TimerHandle h) const { return timers_.count(h.id) != 0; }
    bool isPaused(TimerHandle h) const;

    // Cancels every live timer started with this tag (unmanaged ones
    // included: a tag is asked for by name); gives how many.
    std::size_t cancelTag(const std::string& tag);

    // All-timer forms over every live timer that is not unmanaged; each gives
    // how many timers it changed.
    std::size_t cancelAll();
    std::size_t pauseAll();
    std::size_t resumeAll();

    // Fires every due timer; the runtime calls it once a frame.
    void update();

  private:
    struct Timer {
        std::uint64_t id;
        double delay;
        double due;        // clock time of the next run (while running)
        double remaining;  // time left (while paused)
        int iterations;
        int runs = 0;
        bool paused = false;
        bool unmanaged;
        std::string tag;
        std::uint64_t lastPass = 0;
        TimerListener listener;
    };

    const Clock& clock_;
    // Ordered by id, which is the start order: equal due times fire in it.
    std::map<std::uint64_t, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextId_ = 0;
    std::uint64_t pass_ = 0;
};

}  // namespace engine
