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
#include <vector>

namespace plantora::preview {

// Makes the client of one run; `stop` is the run's own, raised when its project is replaced or
// the program leaves, and the client should give up the transfer in progress when it sees it.
using HttpClientFactory =
    std::function<std::unique_ptr<HttpClient>(std::shared_ptr<const std::atomic<bool>> stop)>;

// What the program waits for at exit: the workers still running. Runs are never waited for
// otherwise; their threads are kept only so that exit can join them.
class WorkerTracker {
public:
  WorkerTracker() = default;
  WorkerTracker(const WorkerTracker&) = delete;
  WorkerTracker& operator=(const WorkerTracker&) = delete;
  // Lets the threads still held go on by themselves.
  ~WorkerTracker();

  // Before the thread of a run is made, with the run's stop, which exit raises (at once, once
  // exit has begun); then by that thread as its run ends.
  void started(std::shared_ptr<std::atomic<bool>> stop);
  void finished(const std::atomic<bool>& stop);
  // The thread of the run just started (UI thread; none when it could not be made). The threads
  // of runs already past their end are joined; a stopped run still waiting for its last answer
  // is left to end by itself.
  void hold(const std::atomic<bool>& stop, std::thread worker);
  // Raises every run's stop and waits until no worker runs, at most `limit`; true when none
  // does. The held threads are then joined, so that nothing of them outlasts the program's exit.
  bool stop_and_wait(std::chrono::milliseconds limit);

private:
  struct Worker {
    std::shared_ptr<std::atomic<bool>> stop;
    std::thread thread;
    bool done = false;
  };
  // Joins the threads of the runs that ended and lets go of them. The caller holds the lock.
  void join_done();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Worker> workers_;
  bool stopping_ = false;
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
  // The stop of the latest run, none before the first.
  std::shared_ptr<std::atomic<bool>> run_stop;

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
  // lines go, and the next fetch is due at once, as at start-up. A run still under way is told
  // to stop: it stores nothing more and asks nothing more, and counts as ended, so that the next
  // run need not wait for the answer it is still waiting for (that run has a busy flag of its own).
  void forget_readings(util::Instant now);
  // The floor is deleted: its readings go, and a run under way stores none for its id, which a
  // new floor may take.
  void drop_floor(const std::string& floor_id);
};

} // namespace plantora::preview
