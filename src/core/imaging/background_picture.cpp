/*
 * Loads a background picture chosen by its file extension. SVG files are checked for embedded
 * pictures, parsed and rendered at a clamped scale on transparent pixels. For PNG and JPEG files
 * the size is read from the header before the decode. Both give pixels with the picture's size in
 * floor units, or a failure text prefixed with the stage; running out of memory also becomes a
 * failure text. The message helpers build the matching log and failure texts.
 */
#include "imaging/background_picture.hpp"

#include "imaging/embedded_pictures.hpp"
#include "imaging/picture_file.hpp"
#include "imaging/pixel_limits.hpp"
#include "json/number_text.hpp"

#include <cmath>
#include <new>

namespace plantora::imaging {

namespace {

// A row of more than 2^31 - 4 bytes cannot be a pixmap.
constexpr std::uint32_t max_pixmap_width = (1u << 29) - 1;

float svg_scale(SvgSize size) {
  // Fits the longer side in 2048 pixels, with the scale kept between 0.1 and 1: 4096 by 1024 gives
  // 0.5, 100 by 50 gives 1, and 40000 by 100 gives 0.1. Sides of 0 make the quotient infinite, so
  // the scale is 1 and the pixel size 0, which load_svg refuses.
  return std::fmax(std::fmin(2048.0f / std::fmax(size.width, size.height), 1.0f), 0.1f);
}

std::unexpected<std::string> fail(std::string_view prefix, std::string_view cause) {
  return std::unexpected(std::string(prefix) + std::string(cause));
}

std::expected<BackgroundPicture, std::string> load_svg(const std::string& path,
                                                       const SvgRenderer& renderer) {
  auto file = read_picture_file(path);
  if (!file) {
    return fail("Failed to read SVG file: ", file.error());
  }
  // The renderer would decode embedded pictures at any size they announce.
  const auto svg_size = [&renderer](std::string_view svg) {
    return renderer.embedded_svg_size(svg);
  };
  if (auto embedded = check_embedded_pictures(file->bytes, svg_size); !embedded) {
    return fail("Failed to parse SVG: ", embedded.error());
  }
  auto picture = renderer.parse(file->bytes);
  if (!picture) {
    return fail("Failed to parse SVG: ", picture.error());
  }
  const SvgSize size = (*picture)->size();
  const PictureSize pixels = background_svg_pixels(size);
  if (pixels.width == 0 || pixels.height == 0 || pixels.width > max_pixmap_width ||
      !pixel_buffer_bytes(pixels.width, pixels.height, 4)) {
    return std::unexpected("Failed to create pixmap");
  }
  // Rendered on fully transparent pixels, so whatever the SVG leaves undrawn stays transparent.
  auto image = (*picture)->render(pixels.width, pixels.height, svg_scale(size), {0, 0, 0, 0});
  if (!image) {
    return std::unexpected("Failed to create pixmap");
  }
  // The size kept is the SVG's own, not the rendered one: a 4096-unit drawing spans 4096 floor
  // units though it is rendered 2048 pixels wide.
  return BackgroundPicture{std::move(*image), size.width, size.height};
}

std::expected<BackgroundPicture, std::string>
load_raster(const std::string& path, RasterFormat format, const RasterCodec& codec) {
  constexpr std::string_view prefix = "Failed to load image: ";
  auto file = read_picture_file(path);
  if (!file) {
    return fail(prefix, file.error());
  }
  // The size from the header first: nothing is allocated for a picture past the limits.
  auto size = codec.read_size(file->bytes, format);
  if (!size) {
    return fail(prefix, size.error());
  }
  if (!pixel_buffer_bytes(size->width, size->height, 4)) {
    return fail(prefix, picture_too_large);
  }
  auto image = codec.decode(file->bytes, format);
  if (!image) {
    return fail(prefix, image.error());
  }
  const auto w = static_cast<float>(image->width);
  const auto h = static_cast<float>(image->height);
  // A raster picture's floor size is its pixel size.
  return BackgroundPicture{std::move(*image), w, h};
}

} // namespace

PictureSize background_svg_pixels(SvgSize size) {
  const float s = svg_scale(size);
  return {truncate_to_u32(size.width * s), truncate_to_u32(size.height * s)};
}

BackgroundResult load_background_picture(const std::string& path, const SvgRenderer& renderer,
                                         const RasterCodec& codec) {
  const std::string ext = picture_extension(path);
  try {
    if (ext == "svg") {
      return load_svg(path, renderer);
    }
    if (ext == "png") {
      return load_raster(path, RasterFormat::Png, codec);
    }
    if (ext == "jpg" || ext == "jpeg") {
      return load_raster(path, RasterFormat::Jpeg, codec);
    }
  } catch (const std::bad_alloc&) {
    // A picture within the limits can still be more than the memory left.
    return std::unexpected(out_of_memory_failure(path));
  }
  // Any other extension, including an empty one, ends here with the extension in the text.
  return fail("Unsupported image format: ", ext);
}

std::string out_of_memory_failure(const std::string& path) {
  // The text matches what the allocating stage of that kind of file reports, so an SVG reads as a
  // pixmap failure.
  return picture_extension(path) == "svg" ? "Failed to create pixmap"
                                          : "Failed to load image: out of memory";
}

std::string past_loader_limit_failure(const std::string& path, std::string_view cause) {
  const std::string_view stage =
      picture_extension(path) == "svg" ? "Failed to create pixmap: " : "Failed to load image: ";
  return std::string(stage) + std::string(cause);
}

std::string loaded_background_message(const std::string& path, float width, float height) {
  return "Loaded background: " + path + " (" + json::shortest_no_exponent(width) + "x" +
         json::shortest_no_exponent(height) + ")";
}

std::string failed_background_message(const std::string& failure) {
  return "Failed to load background SVG: " + failure;
}

} // namespace plantora::imaging
