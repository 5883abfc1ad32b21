#pragma once
// The one source of time of the loop. The real clock reads a monotonic clock;
// tests use ManualClock and step it, so every timing rule runs without waiting.
#include <cstdint>
#include <optional>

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

// Calendar seconds (since 1970), for times that outlive the run, such as the
// age of a cached file. Process-wide; tests set it and step it.
class WallClock {
  public:
    static double nowSeconds();
    // From now on the clock reads this time, until stepped, set or reset.
    static void set(double seconds);
    // Moves a set clock on (a clock that is not set is set to now first).
    static void step(double seconds);
    // The system's clock again.
    static void reset();

  private:
    static std::optional<double>& manual();
};

}  // namespace engine
