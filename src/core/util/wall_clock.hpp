#pragma once
// Calendar time as a port: archive member times and save stamps, fixed in tests.

#include <chrono>
#include <cstdint>

namespace plantora::util {

class WallClock {
public:
  virtual ~WallClock() = default;
  // Whole seconds since 1970-01-01 UTC; 0 when the clock reads before 1970.
  virtual std::int64_t unix_seconds() const = 0;
};

class SystemWallClock final : public WallClock {
public:
  std::int64_t unix_seconds() const override {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return s < 0 ? 0 : static_cast<std::int64_t>(s);
  }
};

class TestWallClock final : public WallClock {
public:
  explicit TestWallClock(std::int64_t seconds = 1700000000) : seconds_(seconds) {}
  std::int64_t unix_seconds() const override { return seconds_; }
  void set(std::int64_t seconds) { seconds_ = seconds; }

private:
  std::int64_t seconds_;
};

} // namespace plantora::util
