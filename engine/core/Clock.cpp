/*
 * Supplies a monotonic clock in milliseconds since its creation, and a process-wide calendar clock
 * that can be overridden with a set time.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

static std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RealClock::RealClock() : startNs_(monotonicNs()) {}

double RealClock::now() const {
    // Subtracted as integers first, which keeps full precision; 1,500,000 ns gives 1.5.
    return static_cast<double>(monotonicNs() - startNs_) / 1e6;
}

double WallClock::nowSeconds() {
    if (manual()) return *manual();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void WallClock::set(double seconds) {
    manual() = seconds;
}

void WallClock::step(double seconds) {
    // Also freezes a clock that was following the system: from here it moves only by set() or
    // step(), until reset().
    manual() = nowSeconds() + seconds;
}

void WallClock::reset() {
    manual().reset();
}

std::optional<double>& WallClock::manual() {
    static std::optional<double> m;
    return m;
}

}  // namespace engine
