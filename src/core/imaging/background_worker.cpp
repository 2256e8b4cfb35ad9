/*
 * Runs a BackgroundMethod load either in line or on a detached thread, keeping the current job
 * behind a shared pointer that both the thread and the worker hold. start replaces any earlier
 * job, take hands over a finished result once, and stop marks a job as unwanted without waiting
 * for it. Every thread shares the Threads counter, so wait_idle can wait for detached threads even
 * after their job was dropped.
 */
#include "imaging/background_worker.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace plantora::imaging {

struct BackgroundWorker::Job {
  Job(std::string p, std::optional<FileStamp> s) : path(std::move(p)), stamp(s) {}
  // Path and stamp never change after construction, so the thread and the owner read them without
  // the lock.
  const std::string path;
  const std::optional<FileStamp> stamp;
  LoadStop stop;
  std::mutex mutex;
  std::optional<BackgroundResult> result; // under `mutex`
};

struct BackgroundWorker::Threads {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;

  void started() {
    std::lock_guard lock(mutex);
    ++running;
  }
  void finished() {
    std::lock_guard lock(mutex);
    --running;
    idle.notify_all();
  }
};

namespace {

BackgroundResult run(const BackgroundMethod& method, const std::string& path, LoadStop& stop) {
  try {
    return method.load(path, stop);
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_failure(path));
  } catch (const std::exception&) {
    // Any other standard exception becomes the unexpected-stop failure instead of leaving the
    // load.
    return std::unexpected(std::string(loader_stopped_failure));
  }
}

} // namespace

BackgroundWorker::BackgroundWorker(std::shared_ptr<const BackgroundMethod> method, Mode mode)
    : method_(std::move(method)), mode_(mode), threads_(std::make_shared<Threads>()) {}

BackgroundWorker::~BackgroundWorker() {
  stop();
}

void BackgroundWorker::start(const std::string& path, std::optional<FileStamp> stamp) {
  stop();
  auto job = std::make_shared<Job>(path, stamp);
  job_ = job;
  if (mode_ == Mode::InLine) {
    job->result = run(*method_, job->path, job->stop);
    return;
  }
  threads_->started();
  try {
    // The lambda holds its own copies of the job, method, wake callback and counter, so stopping
    // or destroying the worker does not take them from under it.
    std::thread([job, method = method_, wake = wake_, threads = threads_] {
      BackgroundResult result = run(*method, job->path, job->stop);
      {
        std::lock_guard lock(job->mutex);
        job->result = std::move(result);
      }
      // A stopped job still stores its result, but sends no wake, since no one will take it.
      if (wake && !job->stop.stopped())
        wake();
      threads->finished();
    }).detach();
  } catch (const std::system_error& e) {
    // A thread that could not be created undoes its count and leaves a failure for take to return.
    threads_->finished();
    job->result = std::unexpected(std::string(loader_not_started_failure) + e.what());
  }
}

void BackgroundWorker::stop() {
  if (!job_)
    return;
  job_->stop.stop();
  job_.reset();
}

bool BackgroundWorker::holds(const std::string& path, const std::optional<FileStamp>& stamp) const {
  return job_ && job_->path == path && job_->stamp == stamp;
}

std::optional<FinishedBackground> BackgroundWorker::take() {
  if (!job_)
    return std::nullopt;
  std::optional<FinishedBackground> done;
  {
    std::lock_guard lock(job_->mutex);
    if (!job_->result)
      return std::nullopt;
    done = FinishedBackground{job_->path, job_->stamp, std::move(*job_->result)};
  }
  // A result is handed out once; the next take returns none until another start.
  job_.reset();
  return done;
}

bool BackgroundWorker::wait_idle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(threads_->mutex);
  return threads_->idle.wait_for(lock, limit, [this] { return threads_->running == 0; });
}

} // namespace plantora::imaging
