#pragma once
// One way of loading a background picture, called on a worker thread.

#include "imaging/background_picture.hpp"
#include "imaging/load_stop.hpp"

#include <string>

namespace plantora::imaging {

class BackgroundMethod {
public:
  virtual ~BackgroundMethod() = default;
  // The picture at `path`, or the text that follows "Failed to load background SVG: ". May run
  // on several threads at once. Work that can be ended early tells `stop` how; other work runs
  // to its end and its result is dropped.
  virtual BackgroundResult load(const std::string& path, LoadStop& stop) const = 0;
};

// In this process with the renderer and codec ports, which cannot be interrupted. Both must
// outlive every load started with it.
class InProcessBackground final : public BackgroundMethod {
public:
  InProcessBackground(const SvgRenderer& renderer, const RasterCodec& codec)
      : renderer_(renderer), codec_(codec) {}
  BackgroundResult load(const std::string& path, LoadStop&) const override {
    return load_background_picture(path, renderer_, codec_);
  }

private:
  const SvgRenderer& renderer_;
  const RasterCodec& codec_;
};

} // namespace plantora::imaging
