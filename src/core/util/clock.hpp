#pragma once
// The monotonic clock as a port, so tests advance time instead of sleeping.

#include <chrono>

namespace plantora::util {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class Clock {
public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

class SteadyClock final : public Clock {
public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when told to.
class TestClock final : public Clock {
public:
  Instant now() const override { return now_; }
  void advance(Duration d) { now_ += d; }
  void set(Instant t) { now_ = t; }

private:
  Instant now_{std::chrono::hours(1000)};
};

}  // namespace plantora::util
