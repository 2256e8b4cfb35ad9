/*
 * One mutex guards the flag and the callback, so whichever of on_stop and stop comes second runs
 * the callback, once at most.
 */
#include "imaging/load_stop.hpp"

namespace plantora::imaging {

void LoadStop::on_stop(std::function<void()> end) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    end();
    return;
  }
  end_ = std::move(end);
}

void LoadStop::clear() {
  std::lock_guard lock(mutex_);
  end_ = nullptr;
}

void LoadStop::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (end_) {
    end_();
    end_ = nullptr;
  }
}

bool LoadStop::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

} // namespace plantora::imaging
