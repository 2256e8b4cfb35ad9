// Feeds arbitrary bytes to the PNG and JPEG decoders: a picture comes out whole and within the
// limits, agrees with the size its header gives, and a small PNG survives encoding unchanged.
#include "imaging/pixel_limits.hpp"
#include "platform/png_jpeg_codec.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::PngJpegCodec codec;
  const auto format = imaging::sniff_raster_format(bytes);
  auto image = codec.decode(bytes, format);
  if (!image) {
    if (image.error().empty())
      std::abort();
    return 0;
  }
  const auto need = imaging::pixel_buffer_bytes(image->width, image->height, 4);
  if (!need || image->pixels.size() != *need)
    std::abort();
  const auto header = codec.read_size(bytes, format);
  if (!header || *header != image->size())
    std::abort();
  if (*format == imaging::RasterFormat::Png && *need <= (1u << 18)) {
    const auto png = codec.encode_png(*image);
    if (!png)
      std::abort();
    const auto again = codec.decode(*png, imaging::RasterFormat::Png);
    if (!again || again->pixels != image->pixels)
      std::abort();
  }
  return 0;
}
