#pragma once
// The one source of time of the loop. The real clock reads a monotonic clock;
// tests use ManualClock and step it, so every timing rule runs without waiting.
#include <cstdint>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started (fractions allowed).
    virtual double now() const = 0;
};

class RealClock final : public Clock {
  public:
    RealClock();
    double now() const override;

  private:
    std::int64_t startNs_;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double startMs = 0) : now_(startMs) {}
    double now() const override { return now_; }
    void step(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

  private:
    double now_;
};

}  // namespace engine
