#include "preview/preview_state.hpp"

#include "util/log.hpp"
#include "util/within_memory.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace plantora::preview {

namespace {

void log_run_failure(std::string_view why) noexcept {
  try {
    util::log_error("plantora::app", "Fetch failed: " + std::string(why));
  } catch (...) {
    // Out of memory for the record too: the run ends all the same.
  }
}

util::Instant long_ago(util::Instant now) {
  constexpr auto back = std::chrono::seconds(1000);
  return now >= util::Instant::min() + back ? now - back : util::Instant::min();
}

// Gives the error list and the readings to run `run`; the two locks are taken one after the
// other, never together.
void hand_over(FetchErrors& errors, SensorValues& values, std::uint64_t run, bool empty_readings) {
  {
    std::lock_guard lock(errors.mutex);
    errors.lines.clear();
    errors.run = run;
  }
  std::lock_guard lock(values.mutex);
  if (empty_readings)
    values.floors.clear();
  values.run = run;
  values.dropped_floors.clear();
}

} // namespace

void WorkerTracker::started() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void WorkerTracker::finished() {
  std::lock_guard lock(mutex_);
  --running_;
  idle_.notify_all();
}

WorkerTracker::~WorkerTracker() {
  if (worker_.joinable())
    worker_.detach();
}

void WorkerTracker::hold(std::thread worker) {
  if (worker_.joinable())
    worker_.join();
  worker_ = std::move(worker);
}

bool WorkerTracker::stop_and_wait(std::chrono::milliseconds limit) {
  stop_->store(true);
  std::unique_lock lock(mutex_);
  if (!idle_.wait_for(lock, limit, [this] { return running_ == 0; }))
    return false;
  lock.unlock();
  // Past its run: what is left is letting go of its copies and the thread's own end.
  if (worker_.joinable())
    worker_.join();
  return true;
}

PreviewState::PreviewState(util::Instant now) : last_fetch(long_ago(now)) {}

void PreviewState::forget_readings(util::Instant now) {
  hand_over(*fetch_errors, *sensor_values, ++runs, true);
  last_fetch = long_ago(now);
}

void PreviewState::drop_floor(const std::string& floor_id) {
  std::lock_guard lock(sensor_values->mutex);
  sensor_values->floors.erase(floor_id);
  sensor_values->dropped_floors.insert(floor_id);
}

void PreviewState::open_window(const document::FloorPlanConfig& config) {
  window_open = true;
  poll_secs = std::max<std::uint64_t>(config.poll_interval, 5);
}

void PreviewState::trigger_fetch(const document::FloorPlanConfig& config,
                                 const HttpClientFactory& clients, util::Instant now) {
  is_fetching->store(true);
  // No run is under way, so nothing older can store any more: the list of dropped floors is done.
  const std::uint64_t run = ++runs;
  hand_over(*fetch_errors, *sensor_values, run, false);
  auto values = sensor_values;
  auto errors = fetch_errors;
  auto busy = is_fetching;
  auto tracker = workers;
  tracker->started();
  const auto failed_to_start = [&](std::string_view why) {
    tracker->finished();
    busy->store(false);
    util::log_error("plantora::app", "Failed to start the fetch: " + std::string(why));
  };
  try {
    tracker->hold(std::thread([copy = config, clients, values, errors, busy, tracker, run,
                               wake = wake]() mutable {
      // Whatever a run meets, the flag and the count go back, and no exception leaves the thread.
      try {
        if (std::unique_ptr<HttpClient> client = clients ? clients(tracker->stop_flag()) : nullptr)
          fetch_all_sensors(copy, *client, *values, *errors, wake, run);
      } catch (const std::bad_alloc&) {
        log_run_failure(util::out_of_memory);
      } catch (const std::exception& e) {
        log_run_failure(e.what());
      } catch (...) {
        log_run_failure("unknown error");
      }
      busy->store(false);
      if (wake)
        wake();
      tracker->finished();
    }));
  } catch (const std::bad_alloc&) {
    failed_to_start(util::out_of_memory);
  } catch (const std::system_error& e) {
    failed_to_start(e.what());
  }
  last_fetch = now;
}

} // namespace plantora::preview
