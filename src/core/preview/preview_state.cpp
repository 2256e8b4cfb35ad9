#include "preview/preview_state.hpp"

#include "util/log.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

namespace plantora::preview {

void WorkerTracker::started() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void WorkerTracker::finished() {
  std::lock_guard lock(mutex_);
  --running_;
  idle_.notify_all();
}

bool WorkerTracker::stop_and_wait(std::chrono::milliseconds limit) {
  stop_->store(true);
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

PreviewState::PreviewState(util::Instant now) {
  constexpr auto back = std::chrono::seconds(1000);
  last_fetch = now >= util::Instant::min() + back ? now - back : util::Instant::min();
}

void PreviewState::open_window(const document::FloorPlanConfig& config) {
  window_open = true;
  poll_secs = std::max<std::uint64_t>(config.poll_interval, 5);
}

void PreviewState::trigger_fetch(const document::FloorPlanConfig& config,
                                 const HttpClientFactory& clients, util::Instant now) {
  is_fetching->store(true);
  {
    std::lock_guard lock(fetch_errors->mutex);
    fetch_errors->lines.clear();
  }
  auto values = sensor_values;
  auto errors = fetch_errors;
  auto busy = is_fetching;
  auto tracker = workers;
  tracker->started();
  try {
    std::thread([copy = config, clients, values, errors, busy, tracker, wake = wake]() mutable {
      if (std::unique_ptr<HttpClient> client = clients ? clients(tracker->stop_flag()) : nullptr)
        fetch_all_sensors(copy, *client, *values, *errors, wake);
      busy->store(false);
      if (wake)
        wake();
      tracker->finished();
    }).detach();
  } catch (const std::system_error& e) {
    tracker->finished();
    busy->store(false);
    util::log_error("plantora::app", std::string("Failed to start the fetch: ") + e.what());
  }
  last_fetch = now;
}

} // namespace plantora::preview
