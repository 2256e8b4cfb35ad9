#include "imaging/picture_view_box.hpp"

#include "imaging/picture_file.hpp"
#include "imaging/pixel_limits.hpp"
#include "importing/svg_reader.hpp"
#include "util/utf8.hpp"

#include <cmath>
#include <new>

namespace plantora::imaging {

namespace {

// The rule of the SVG import: a size that is not a finite, positive 32-bit float is none.
std::optional<SvgSize> svg_view_box(const std::string& path) {
  auto file = read_picture_file(path);
  if (!file || !util::is_valid_utf8(file->bytes)) {
    return std::nullopt;
  }
  const auto document = importing::svg_document_size(file->bytes);
  if (!document) {
    return std::nullopt;
  }
  const SvgSize size{static_cast<float>(document->width), static_cast<float>(document->height)};
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0.0f) ||
      !(size.height > 0.0f)) {
    return std::nullopt;
  }
  return size;
}

std::optional<SvgSize> raster_view_box(const std::string& path, RasterFormat format,
                                       const RasterCodec& codec) {
  auto file = read_picture_file(path);
  if (!file) {
    return std::nullopt;
  }
  auto size = codec.read_size(file->bytes, format);
  if (!size || !pixel_buffer_bytes(size->width, size->height, 4)) {
    return std::nullopt;
  }
  return SvgSize{static_cast<float>(size->width), static_cast<float>(size->height)};
}

} // namespace

std::optional<SvgSize> picture_view_box(const std::string& path, const RasterCodec& codec) {
  const std::string ext = picture_extension(path);
  try {
    if (ext == "svg") {
      return svg_view_box(path);
    }
    if (ext == "png") {
      return raster_view_box(path, RasterFormat::Png, codec);
    }
    if (ext == "jpg" || ext == "jpeg") {
      return raster_view_box(path, RasterFormat::Jpeg, codec);
    }
  } catch (const std::bad_alloc&) {
    // Reading a large file can meet the end of memory; the view box then stays, as on failure.
  }
  return std::nullopt;
}

} // namespace plantora::imaging
