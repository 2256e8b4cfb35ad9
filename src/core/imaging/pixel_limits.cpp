/*
 * Checks sizes from outside input against the fixed limits and clamps float sizes to integers; the
 * functions share only the header's constants.
 */
#include "imaging/pixel_limits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plantora::imaging {

std::optional<std::size_t> pixel_buffer_bytes(std::uint64_t width, std::uint64_t height,
                                              std::uint64_t bytes_per_pixel) {
  if (width == 0 || height == 0 || width > max_picture_side || height > max_picture_side) {
    return std::nullopt;
  }
  const std::uint64_t pixels = width * height; // both at most 2^14: no overflow
  // A 16384 x 16384 picture has exactly 2^28 pixels, the limit itself, so it passes.
  if (pixels > max_picture_pixels) {
    return std::nullopt;
  }
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(pixels, bytes_per_pixel, &bytes) ||
      bytes > std::numeric_limits<std::size_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(bytes);
}

bool jpeg_scans_allowed(std::uint64_t scans, std::uint64_t block_visits,
                        std::uint64_t picture_blocks) {
  constexpr std::uint64_t passes = 32;
  // 2^24 blocks: a small picture of 1000 blocks still gets 16,777,216 visits, not 32,000.
  constexpr std::uint64_t always_allowed = std::uint64_t{1} << 24;
  // Past max/32 the product would wrap, so the bound saturates instead.
  const std::uint64_t allowed = picture_blocks > std::numeric_limits<std::uint64_t>::max() / passes
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : std::max(picture_blocks * passes, always_allowed);
  return scans <= max_jpeg_scans && block_visits <= allowed;
}

std::uint32_t truncate_to_u32(float value) {
  // Written negated so that NaN, which fails every comparison, also gives 0.
  if (!(value > 0.0f)) {
    return 0;
  }
  // 2^32 is exact in float, and every float below it fits, so the cast cannot overflow.
  if (value >= 4294967296.0f) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

std::int32_t truncate_to_i32(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483648.0f) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= -2147483648.0f) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

} // namespace plantora::imaging
