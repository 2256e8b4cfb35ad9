#pragma once
// A named pipe for tests of readers that must refuse one at once. Should a reader wait on it
// anyway, the watchdog opens and closes the pipe's writing end after a few seconds: the reader
// then sees the end of the file and returns, so a regression fails the test instead of hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plantora::testing {

class FifoWatchdog {
public:
  explicit FifoWatchdog(std::filesystem::path path,
                        std::chrono::milliseconds patience = std::chrono::seconds(3))
      : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
      ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
    thread_ = std::thread([this, patience] { watch(patience); });
  }
  ~FifoWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::filesystem::remove(path_);
  }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Whether a reader had to be freed: it waited on the pipe.
  bool fired() const { return fired_; }

private:
  void watch(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, patience, [this] { return stopped_; }))
      return;
    fired_ = true;
    // Opening the writing end fails while no reader has the pipe open; keep trying.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopped_; })) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
        ::close(fd);
    }
  }

  std::filesystem::path path_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::atomic<bool> fired_{false};
};

} // namespace plantora::testing
