#pragma once
// Background pictures are loaded away from the UI thread: a render can take minutes, so the frame
// never waits for one. Only the newest load is wanted; an earlier one is stopped where its method
// allows and its result is dropped. A thread that outlives the worker (or the program's objects)
// touches only what it shares with it.

#include "imaging/background_method.hpp"
#include "imaging/picture_file.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plantora::imaging {

struct FinishedBackground {
  std::string path;
  std::optional<FileStamp> stamp; // of the file when the load started
  BackgroundResult result;
};

class BackgroundWorker {
public:
  // `InLine` loads within `start`, on the calling thread (tests that need no thread).
  enum class Mode { Thread, InLine };

  BackgroundWorker(std::shared_ptr<const BackgroundMethod> method, Mode mode);
  // Stops the load under way without waiting for it.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Loads started from now on call a copy of it from their thread once their result is ready
  // (the window then draws a frame). Set on the UI thread.
  void set_waker(std::function<void()> wake) { wake_ = std::move(wake); }

  // Starts loading `path`, whose file had `stamp`; the load under way is stopped first.
  void start(const std::string& path, std::optional<FileStamp> stamp);
  // Stops the load under way; its result is never handed out.
  void stop();
  // Whether the load under way, or finished and not yet taken, is of `path` with `stamp`.
  bool holds(const std::string& path, const std::optional<FileStamp>& stamp) const;
  bool busy() const { return job_ != nullptr; }
  // The finished load, once; none while it runs or when there is none.
  std::optional<FinishedBackground> take();

  // Waits at most `limit` until no load thread of this worker runs; true when none does.
  bool wait_idle(std::chrono::milliseconds limit) const;

private:
  struct Job;
  struct Threads;

  std::shared_ptr<const BackgroundMethod> method_;
  Mode mode_;
  std::function<void()> wake_;
  std::shared_ptr<Job> job_;
  std::shared_ptr<Threads> threads_;
};

} // namespace plantora::imaging
