#pragma once
// The size a PNG, JPEG, GIF or WebP picture announces in its header, read without decoding.

#include "imaging/rgba_image.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace plantora::imaging {

// Whether the bytes start as a PNG, JPEG, GIF or WebP picture does.
bool has_raster_signature(std::string_view bytes);

// None for bytes of another kind, or a header cut short or without a size.
std::optional<PictureSize> raster_header_size(std::string_view bytes);

// Calls `frame` with the size of every image a GIF holds, in order, up to its end or the first
// block that does not parse; images with no pixels are left out. A false answer stops the walk.
void for_each_gif_frame(std::string_view gif, const std::function<bool(PictureSize)>& frame);

struct JpegScans {
  std::uint64_t scans = 0;
  std::uint64_t block_visits = 0; // the blocks of the components each scan covers, summed
  std::uint64_t blocks = 0;       // the picture's blocks, all components
  bool progressive = false;
  // A decoder holds every coefficient of the picture while it reads one that is progressive, or
  // whose first scan leaves components out: 128 bytes a block, each component's blocks rounded
  // up to whole units of its sampling factors.
  bool whole_picture_held = false;
  std::uint64_t coefficient_bytes = 0;
  // The rows of samples it holds besides, at least: a row of blocks per component, with the
  // rows its smoothing needs around them, and a row group of each subsampled one brought up to
  // full size.
  std::uint64_t sample_bytes = 0;
};

// Walks every scan of a JPEG up to its end; none when no usable frame header comes first.
std::optional<JpegScans> jpeg_scans(std::string_view jpeg);

} // namespace plantora::imaging
