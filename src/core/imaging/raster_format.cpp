/*
 * Recognises PNG and JPEG by their leading signature bytes alone; any other start, empty bytes
 * included, gives none.
 */
#include "imaging/raster_codec.hpp"

namespace plantora::imaging {

std::optional<RasterFormat> sniff_raster_format(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
    return RasterFormat::Png;
  }
  if (bytes.starts_with("\xff\xd8\xff")) {
    return RasterFormat::Jpeg;
  }
  return std::nullopt;
}

} // namespace plantora::imaging
