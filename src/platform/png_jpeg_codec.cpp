/*
 * Implements the raster codec port. PNG encoding goes straight to the PNG codec, while size
 * reading and decoding send the bytes to the PNG or the JPEG functions by format.
 */
#include "platform/png_jpeg_codec.hpp"

#include "platform/jpeg_codec.hpp"
#include "platform/png_codec.hpp"

namespace plantora::platform {

std::expected<std::string, std::string>
PngJpegCodec::encode_png(const imaging::RgbaImage& image) const {
  return png_encode_rgba(image);
}

std::expected<imaging::PictureSize, std::string>
PngJpegCodec::read_size(std::string_view bytes, std::optional<imaging::RasterFormat> format) const {
  // With no format given, the bytes' own signature decides; if that finds none, the call fails
  // without trying either decoder.
  if (!format) {
    format = imaging::sniff_raster_format(bytes);
  }
  if (!format) {
    return std::unexpected(std::string(imaging::unknown_picture_format));
  }
  // Every format other than Png is read as JPEG.
  return *format == imaging::RasterFormat::Png ? png_read_size(bytes) : jpeg_read_size(bytes);
}

std::expected<imaging::RgbaImage, std::string>
PngJpegCodec::decode(std::string_view bytes, std::optional<imaging::RasterFormat> format) const {
  if (!format) {
    format = imaging::sniff_raster_format(bytes);
  }
  if (!format) {
    return std::unexpected(std::string(imaging::unknown_picture_format));
  }
  return *format == imaging::RasterFormat::Png ? png_decode_rgba(bytes) : jpeg_decode_rgba(bytes);
}

} // namespace plantora::platform
