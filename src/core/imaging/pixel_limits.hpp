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

// A JPEG decoder goes over every block a scan covers, however little data the scan holds, so a
// few bytes a scan can cost a pass over the whole picture. Past 500 scans, or once the scans
// together cover 32 times the picture's blocks (and more than 16 million blocks), the picture is
// refused rather than decoded for minutes. Ordinary progressive files cover it 5 to 10 times.
inline constexpr std::uint64_t max_jpeg_scans = 500;
bool jpeg_scans_allowed(std::uint64_t scans, std::uint64_t block_visits,
                        std::uint64_t picture_blocks);
inline constexpr std::string_view jpeg_too_many_scans = "JPEG image has too many scans";

// A float pixel count as a whole number: the fraction dropped, negative and NaN give 0, values
// past the range give its maximum.
std::uint32_t truncate_to_u32(float value);
std::int32_t truncate_to_i32(float value);

} // namespace plantora::imaging
