#include "imaging/background_loader.hpp"

namespace plantora::imaging {

std::optional<BackgroundResult> BackgroundLoader::poll(const std::string& path,
                                                       BackgroundWorker& worker) {
  // Taken before the load starts: a change made while the file is read shows in a later frame.
  const std::optional<FileStamp> stamp = file_stamp(path);
  if (auto done = finished(path, stamp, worker))
    return done;
  if (last_failure_ && last_failure_->path == path && last_failure_->stamp == stamp)
    return std::unexpected(last_failure_->text);
  if (worker.holds(path, stamp))
    return std::nullopt;
  ++attempts_;
  worker.start(path, stamp);
  return finished(path, stamp, worker); // a worker that loads in line is done already
}

std::optional<BackgroundResult> BackgroundLoader::finished(const std::string& path,
                                                           const std::optional<FileStamp>& stamp,
                                                           BackgroundWorker& worker) {
  auto done = worker.take();
  if (!done || done->path != path || done->stamp != stamp)
    return std::nullopt;
  last_stamp_ = stamp;
  if (done->result)
    last_failure_.reset();
  else
    last_failure_ = Failure{path, stamp, done->result.error()};
  return std::move(done->result);
}

void BackgroundLoader::remember_failure(const std::string& path, std::string text) {
  last_failure_ = Failure{path, last_stamp_, std::move(text)};
}

} // namespace plantora::imaging
