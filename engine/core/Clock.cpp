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
    return static_cast<double>(monotonicNs() - startNs_) / 1e6;
}

}  // namespace engine
