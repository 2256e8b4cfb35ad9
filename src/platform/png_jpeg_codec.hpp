#pragma once
// The raster codec port on libpng (PNG both ways) and TurboJPEG (JPEG decoding).

#include "imaging/raster_codec.hpp"

namespace plantora::platform {

class PngJpegCodec final : public imaging::RasterCodec {
public:
  std::expected<std::string, std::string>
  encode_png(const imaging::RgbaImage& image) const override;
  std::expected<imaging::PictureSize, std::string>
  read_size(std::string_view bytes, std::optional<imaging::RasterFormat> format) const override;
  std::expected<imaging::RgbaImage, std::string>
  decode(std::string_view bytes, std::optional<imaging::RasterFormat> format) const override;
};

} // namespace plantora::platform
