#pragma once
// Loading a floor's background picture (SVG, PNG or JPEG) into pixels for the canvas.

#include "imaging/raster_codec.hpp"
#include "imaging/rgba_image.hpp"
#include "imaging/svg_renderer.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace plantora::imaging {

struct BackgroundPicture {
  RgbaImage image;    // straight RGBA
  float width = 0.0f; // floor units: SVG user units or picture pixels
  float height = 0.0f;
};

// The pixel size an SVG background of `size` is rendered at: the longer side at most 2048 pixels,
// never enlarged, never below a tenth. Sides are truncated; 0 when they do not make a picture.
PictureSize background_svg_pixels(SvgSize size);

// The picture, or the text that follows "Failed to load background SVG: " in the log.
using BackgroundResult = std::expected<BackgroundPicture, std::string>;

// Loads the picture at `path`, the decoder chosen by its extension.
BackgroundResult load_background_picture(const std::string& path, const SvgRenderer& renderer,
                                         const RasterCodec& codec);

// The failure of a load of `path` that ran out of memory.
std::string out_of_memory_failure(const std::string& path);
// The failures of a load that another process or thread was to do.
inline constexpr std::string_view loader_not_started_failure =
    "The picture loader could not be started: ";
inline constexpr std::string_view loader_stopped_failure =
    "The picture loader stopped unexpectedly";
// A load that was ended because its result was no longer wanted.
inline constexpr std::string_view loader_stopped_on_purpose = "The picture loader was stopped";
// The causes of a load that passed the loader's limits, and the failure of such a load of `path`.
inline constexpr std::string_view picture_took_too_long = "took too long to draw";
inline constexpr std::string_view picture_needs_too_much_memory = "needs too much memory";
std::string past_loader_limit_failure(const std::string& path, std::string_view cause);

// The log records of the canvas for a loaded and a failed picture.
std::string loaded_background_message(const std::string& path, float width, float height);
std::string failed_background_message(const std::string& failure);

} // namespace plantora::imaging
