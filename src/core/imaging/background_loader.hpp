#pragma once
// What the canvas asks in every frame in which the floor's picture is not the one it shows.

#include "imaging/background_worker.hpp"
#include "imaging/picture_file.hpp"

#include <optional>
#include <string>

namespace plantora::imaging {

class BackgroundLoader {
public:
  // The picture of `path` once its load has finished, or its failure; none while it loads. A
  // load starts when none of this path and file is under way; a result for another path, or for
  // the file as it was before it changed, is dropped. A failure is answered again while the file
  // is unchanged, so a large broken picture is not read again in every frame.
  std::optional<BackgroundResult> poll(const std::string& path, BackgroundWorker& worker);
  // A picture that loaded but could not be used (a texture the GPU refused) fails from then on
  // like an unreadable one, until the file or the path changes. Call it after a successful load.
  void remember_failure(const std::string& path, std::string text);
  // How many times the file itself was tried (for tests and the frame budget).
  int attempts() const { return attempts_; }

private:
  struct Failure {
    std::string path;
    std::optional<FileStamp> stamp;
    std::string text;
  };
  std::optional<BackgroundResult> finished(const std::string& path,
                                           const std::optional<FileStamp>& stamp,
                                           BackgroundWorker& worker);

  std::optional<Failure> last_failure_;
  std::optional<FileStamp> last_stamp_; // of the last result taken
  int attempts_ = 0;
};

} // namespace plantora::imaging
