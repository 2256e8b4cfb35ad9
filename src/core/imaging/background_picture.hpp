#pragma once
// Loading a floor's background picture (SVG, PNG or JPEG) into pixels for the canvas.

#include "imaging/picture_file.hpp"
#include "imaging/raster_codec.hpp"
#include "imaging/rgba_image.hpp"
#include "imaging/svg_renderer.hpp"

#include <expected>
#include <optional>
#include <string>

namespace plantora::imaging {

struct BackgroundPicture {
  RgbaImage image;    // straight RGBA
  float width = 0.0f; // floor units: SVG user units or picture pixels
  float height = 0.0f;
};

// The pixel size an SVG background of `size` is rendered at: the longer side at most 2048 pixels,
// never enlarged, never below a tenth. Sides are truncated; 0 when they do not make a picture.
PictureSize background_svg_pixels(SvgSize size);

// Loads the picture at `path`, the decoder chosen by its extension. The error is the text that
// follows "Failed to load background SVG: " in the log.
std::expected<BackgroundPicture, std::string> load_background_picture(const std::string& path,
                                                                      const SvgRenderer& renderer,
                                                                      const RasterCodec& codec);

// The canvas tries a failed picture again in every frame; while the file is unchanged this
// answers with the earlier failure, so a large broken picture is not read again each frame.
class BackgroundLoader {
public:
  std::expected<BackgroundPicture, std::string>
  load(const std::string& path, const SvgRenderer& renderer, const RasterCodec& codec);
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
  std::optional<Failure> last_failure_;
  std::optional<FileStamp> last_stamp_; // of the last file tried
  int attempts_ = 0;
};

// The log records of the canvas for a loaded and a failed picture.
std::string loaded_background_message(const std::string& path, float width, float height);
std::string failed_background_message(const std::string& failure);

} // namespace plantora::imaging
