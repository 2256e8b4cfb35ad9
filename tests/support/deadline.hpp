#pragma once
// A bound on the time a piece of work may take: should the work outlive it, the test process
// ends at once with a message naming the work, so a hang fails the run instead of stopping it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace plantora::testing {

class Deadline {
public:
  Deadline(std::string what, std::chrono::milliseconds patience) : what_(std::move(what)) {
    thread_ = std::thread([this, patience] {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, patience, [this] { return done_; }))
        return;
      std::fprintf(stderr, "%s: did not end within %lld ms\n", what_.c_str(),
                   static_cast<long long>(patience.count()));
      std::fflush(stderr);
      std::_Exit(124);
    });
  }
  ~Deadline() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

private:
  std::string what_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

} // namespace plantora::testing
