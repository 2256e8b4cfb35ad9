#pragma once
// How the UI thread ends a load that another thread waits on: the waiting side says how its work
// can be ended (a child process killed), the UI side asks for it. Thread-safe.

#include <functional>
#include <mutex>

namespace plantora::imaging {

class LoadStop {
public:
  // `end` runs when the load is stopped, at once when it already was. It runs under the lock.
  void on_stop(std::function<void()> end);
  // The work is over: nothing is ended any more once this returns.
  void clear();
  void stop();
  bool stopped() const;

private:
  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::function<void()> end_;
};

} // namespace plantora::imaging
