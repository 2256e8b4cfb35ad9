#pragma once
// The one bound on every pixel buffer made from outside input: sizes are overflow-checked
// products, at most 16384 pixels a side and 256 million pixels in all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace plantora::imaging {

inline constexpr std::uint64_t max_picture_side = 16384;
inline constexpr std::uint64_t max_picture_pixels = 256ull * 1024 * 1024;

// The bytes of a width x height buffer of `bytes_per_pixel`; none when a side is 0, a side or the
// pixel count is past the limits, or the product does not fit.
std::optional<std::size_t> pixel_buffer_bytes(std::uint64_t width, std::uint64_t height,
                                              std::uint64_t bytes_per_pixel);

// The cause given for a picture past the limits.
inline constexpr std::string_view picture_too_large = "image too large";

// A float pixel count as a whole number: the fraction dropped, negative and NaN give 0, values
// past the range give its maximum.
std::uint32_t truncate_to_u32(float value);
std::int32_t truncate_to_i32(float value);

} // namespace plantora::imaging
