#pragma once
// What the background helper sends back: 'E' and the failure text to the end, or 'P', the
// picture's header and then its width x height x 4 bytes of straight RGBA.

#include "imaging/background_picture.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::platform {

inline constexpr char wire_failure = 'E';
inline constexpr char wire_picture = 'P';
// The picture's header: its kind byte, pixel width and height, width and height in floor units.
inline constexpr std::size_t wire_header_bytes = 17;

struct WireHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float units_width = 0.0f;
  float units_height = 0.0f;
};

std::string wire_picture_header(const imaging::BackgroundPicture& picture);
// None when `bytes` is not a picture's header or its pixels could not be held.
std::optional<WireHeader> read_wire_header(std::string_view bytes);

} // namespace plantora::platform
