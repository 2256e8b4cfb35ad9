#pragma once
// PNG and JPEG coding as a port: the real one is libpng and TurboJPEG, tests use fakes.

#include "imaging/rgba_image.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::imaging {

enum class RasterFormat { Png, Jpeg };

// The format the bytes announce (PNG or JPEG signature), or none.
std::optional<RasterFormat> sniff_raster_format(std::string_view bytes);

class RasterCodec {
public:
  virtual ~RasterCodec() = default;
  // PNG of 8-bit RGBA pixels (colour type 6) with the encoder's default compression and filters.
  virtual std::expected<std::string, std::string> encode_png(const RgbaImage& image) const = 0;
  // The picture's size from its header alone. `format` none: recognised from the bytes.
  virtual std::expected<PictureSize, std::string>
  read_size(std::string_view bytes, std::optional<RasterFormat> format) const = 0;
  // The whole picture as 8-bit RGBA. A size past pixel_buffer_bytes is refused before anything
  // is allocated. `format` none: recognised from the bytes.
  virtual std::expected<RgbaImage, std::string>
  decode(std::string_view bytes, std::optional<RasterFormat> format) const = 0;
};

// The decoder's text for bytes of neither format.
inline constexpr std::string_view unknown_picture_format =
    "The image format could not be determined";

} // namespace plantora::imaging
