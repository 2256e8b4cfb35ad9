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

void WorkerTracker::started(std::shared_ptr<std::atomic<bool>> stop) {
  std::lock_guard lock(mutex_);
  if (stopping_)
    stop->store(true);
  workers_.push_back({std::move(stop), {}, false});
}

void WorkerTracker::finished(const std::atomic<bool>& stop) {
  std::lock_guard lock(mutex_);
  for (Worker& w : workers_)
    if (w.stop.get() == &stop)
      w.done = true;
  idle_.notify_all();
}

WorkerTracker::~WorkerTracker() {
  for (Worker& w : workers_)
    if (w.thread.joinable())
      w.thread.detach();
}

void WorkerTracker::join_done() {
  // A thread marked done takes the lock no more: what is left of it is letting go of its copies,
  // so joining it under the lock is quick and cannot deadlock.
  for (Worker& w : workers_)
    if (w.done && w.thread.joinable())
      w.thread.join();
  std::erase_if(workers_, [](const Worker& w) { return w.done; });
}

void WorkerTracker::hold(const std::atomic<bool>& stop, std::thread worker) {
  std::lock_guard lock(mutex_);
  for (Worker& w : workers_)
    if (w.stop.get() == &stop)
      w.thread = std::move(worker);
  if (worker.joinable()) // a run the tracker was never told of: let it go
    worker.detach();
  join_done();
}

bool WorkerTracker::stop_and_wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  for (Worker& w : workers_)
    w.stop->store(true);
  if (!idle_.wait_for(lock, limit, [this] { return std::ranges::all_of(workers_, &Worker::done); }))
    return false;
  join_done();
  return true;
}

PreviewState::PreviewState(util::Instant now) : last_fetch(long_ago(now)) {}

void PreviewState::forget_readings(util::Instant now) {
  if (run_stop)
    run_stop->store(true);
  hand_over(*fetch_errors, *sensor_values, ++runs, true);
  last_fetch = long_ago(now);
  // The stopped run clears its own flag once its last answer is in; the next run need not wait
  // for that, as it can store nothing meanwhile.
  if (is_fetching->load())
    is_fetching = std::make_shared<std::atomic<bool>>(false);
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
  // No run is under way, so nothing older can store any more: the list of dropped floors is done.
  const std::uint64_t run = ++runs;
  hand_over(*fetch_errors, *sensor_values, run, false);
  auto values = sensor_values;
  auto errors = fetch_errors;
  auto tracker = workers;
  std::shared_ptr<std::atomic<bool>> busy;
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread worker;
  const auto failed_to_start = [&](std::string_view why) {
    if (stop)
      tracker->finished(*stop);
    if (busy)
      busy->store(false);
    util::log_error("plantora::app", "Failed to start the fetch: " + std::string(why));
  };
  try {
    // Each run has a busy flag and a stop of its own, so that a run told to stop clears only its
    // own flag when its last request returns.
    busy = std::make_shared<std::atomic<bool>>(true);
    stop = std::make_shared<std::atomic<bool>>(false);
    is_fetching = busy;
    run_stop = stop;
    tracker->started(stop);
    worker = std::thread(
        [copy = config, clients, values, errors, busy, stop, tracker, run, wake = wake]() mutable {
          // Whatever a run meets, the flag and the count go back, and no exception leaves the
          // thread.
          try {
            if (std::unique_ptr<HttpClient> client = clients ? clients(stop) : nullptr)
              fetch_all_sensors(copy, *client, *values, *errors, wake, run, stop.get());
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
          tracker->finished(*stop);
        });
  } catch (const std::bad_alloc&) {
    failed_to_start(util::out_of_memory);
  } catch (const std::system_error& e) {
    failed_to_start(e.what());
  }
  if (stop)
    tracker->hold(*stop, std::move(worker));
  last_fetch = now;
}

} // namespace plantora::preview
