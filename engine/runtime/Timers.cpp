/*
 * Keeps timers in a map ordered by id and fires the due ones from update(). A timer counts down
 * through its due time while it runs and through remaining while it is paused; pause() and
 * resume() convert one into the other. Listeners run while no loop over the map is in progress, so
 * they may start, cancel or pause timers freely.
 */
#include "engine/runtime/Timers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

TimerHandle Timers::start(double delayMs, TimerListener listener, TimerOptions options) {
    if (!listener) {
        logError("timer started without a listener");
        return {};
    }
    if (!(delayMs > 0)) delayMs = 0;  // also catches NaN
    auto t = std::make_shared<Timer>();
    // Ids start at 1, so the empty handle's 0 never matches an entry.
    t->id = ++nextId_;
    t->delay = delayMs;
    t->due = clock_.now() + delayMs;
    t->remaining = delayMs;
    // Negative counts become 0, which update() takes as endless.
    t->iterations = std::max(options.iterations, 0);
    t->unmanaged = options.unmanaged;
    t->tag = std::move(options.tag);
    t->listener = std::move(listener);
    timers_.emplace(t->id, t);
    return {t->id};
}

bool Timers::cancel(TimerHandle h) {
    return timers_.erase(h.id) != 0;
}

std::optional<double> Timers::pause(TimerHandle h) {
    auto it = timers_.find(h.id);
    if (it == timers_.end()) return std::nullopt;
    Timer& t = *it->second;
    if (!t.paused) {
        // An overdue timer has 0 left rather than a negative time: due at 20 and paused at 35
        // gives 0, and it comes due as soon as it is resumed.
        t.remaining = std::max(0.0, t.due - clock_.now());
        t.paused = true;
    }
    return t.remaining;
}

std::optional<double> Timers::resume(TimerHandle h) {
    auto it = timers_.find(h.id);
    if (it == timers_.end()) return std::nullopt;
    Timer& t = *it->second;
    if (!t.paused) return std::max(0.0, t.due - clock_.now());
    t.paused = false;
    t.due = clock_.now() + t.remaining;
    return t.remaining;
}

bool Timers::isPaused(TimerHandle h) const {
    auto it = timers_.find(h.id);
    return it != timers_.end() && it->second->paused;
}

std::size_t Timers::cancelTag(const std::string& tag) {
    if (tag.empty()) return 0;
    return std::erase_if(timers_, [&](const auto& kv) { return kv.second->tag == tag; });
}

std::size_t Timers::cancelAll() {
    return std::erase_if(timers_, [](const auto& kv) { return !kv.second->unmanaged; });
}

std::size_t Timers::pauseAll() {
    std::size_t n = 0;
    for (auto& [id, t] : timers_) {
        if (t->unmanaged || t->paused) continue;
        // Changes the entry in place; the map keeps its shape, so the loop may go on.
        pause({id});
        ++n;
    }
    return n;
}

std::size_t Timers::resumeAll() {
    std::size_t n = 0;
    for (auto& [id, t] : timers_) {
        if (t->unmanaged || !t->paused) continue;
        resume({id});
        ++n;
    }
    return n;
}

void Timers::update() {
    const double now = clock_.now();
    const std::uint64_t newest = nextId_;  // started during this pass: next update
    ++pass_;
    for (;;) {
        // The earliest due timer; listeners may start, cancel or pause any
        // timer, so the choice is made afresh after every run.
        std::shared_ptr<Timer> next;
        for (const auto& [id, t] : timers_) {
            // The map is in id order, so the rest are newer still.
            if (id > newest) break;
            if (t->paused || t->due > now) continue;
            // A delay of 0 leaves the due time where it is, so without this check the timer would
            // be picked forever.
            if (t->delay <= 0 && t->lastPass == pass_) continue;
            // The strict comparison lets the lower id win a tie.
            if (!next || t->due < next->due) next = t;
        }
        if (!next) break;

        next->lastPass = pass_;
        ++next->runs;
        if (next->iterations > 0 && next->runs >= next->iterations) {
            timers_.erase(next->id);  // ran out: cancelling it now does nothing
        } else {
            // Counts from the old due time, not from now, so no period is lost. With a delay of 10
            // and due at 10, an update at 35 fires for 10, 20 and 30 and leaves 40. It comes
            // before the listener so that a pause() in there measures the time to the next run.
            next->due += next->delay;
        }
        TimerListener fn = next->listener;  // the listener may cancel its own timer
        fn();
    }
}

}  // namespace engine
