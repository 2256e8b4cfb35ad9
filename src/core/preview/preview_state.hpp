#pragma once
// The live preview's state: readings fetched so far, the latest run's error lines, the busy flag,
// and the window's settings. A run works on its own copy of the configuration on a worker thread.

#include "document/config.hpp"
#include "preview/fetch_run.hpp"
#include "preview/http_client.hpp"
#include "util/clock.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plantora::preview {

// Makes the client of one run; `stop` is raised when the program leaves, and the client should
// give up the transfer in progress when it sees it.
using HttpClientFactory =
    std::function<std::unique_ptr<HttpClient>(std::shared_ptr<const std::atomic<bool>> stop)>;

// What the program waits for at exit: whether a worker is still running. Runs are never waited
// for otherwise; the thread of the latest one is kept only so that exit can join it.
class WorkerTracker {
public:
  WorkerTracker() = default;
  WorkerTracker(const WorkerTracker&) = delete;
  WorkerTracker& operator=(const WorkerTracker&) = delete;
  // Lets a thread still held go on by itself.
  ~WorkerTracker();

  // Before the thread of a run is made, and by that thread as its run ends.
  void started();
  void finished();
  // The thread of the run just started (UI thread). The thread of the run before, past its run
  // since runs start only from idle, is joined first.
  void hold(std::thread worker);
  // Raises the stop flag and waits until no worker runs, at most `limit`; true when none does.
  // The held thread is then joined, so that nothing of it outlasts the program's exit.
  bool stop_and_wait(std::chrono::milliseconds limit);
  std::shared_ptr<const std::atomic<bool>> stop_flag() const { return stop_; }

private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::thread worker_;
};

struct PreviewState {
  std::shared_ptr<SensorValues> sensor_values = std::make_shared<SensorValues>();
  std::shared_ptr<FetchErrors> fetch_errors = std::make_shared<FetchErrors>();
  std::shared_ptr<std::atomic<bool>> is_fetching = std::make_shared<std::atomic<bool>>(false);
  util::Instant last_fetch;
  std::uint64_t poll_secs = 30;
  bool window_open = false;
  bool auto_refresh = true;
  std::shared_ptr<WorkerTracker> workers = std::make_shared<WorkerTracker>();
  // Called by the worker, from its thread, whenever it stored something to show (a room's
  // readings, the end of the run); the window uses it to draw a frame at once. Thread-safe.
  std::function<void()> wake;
  // Runs started and projects forgotten, counted: the number of the run whose results the
  // readings table and the error list take.
  std::uint64_t runs = 0;

  // `now` is the clock's reading when the state is built; the last fetch lies 1000 s before it.
  explicit PreviewState(util::Instant now);

  // Starts one run on a new thread with a copy of `config`; nobody waits for it. A run that
  // cannot be started (no thread, no memory for the copy) leaves `is_fetching` false and logs an
  // error; so does one that fails on its way.
  void trigger_fetch(const document::FloorPlanConfig& config, const HttpClientFactory& clients,
                     util::Instant now);

  // Opening the window: the interval from the configuration, at least 5 seconds.
  void open_window(const document::FloorPlanConfig& config);

  // Another project replaces the one the readings were fetched for: the readings and the error
  // lines go, a run still under way stores nothing more, and the next fetch is due at once, as
  // at start-up.
  void forget_readings(util::Instant now);
  // The floor is deleted: its readings go, and a run under way stores none for its id, which a
  // new floor may take.
  void drop_floor(const std::string& floor_id);
};

} // namespace plantora::preview
