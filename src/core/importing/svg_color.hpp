#pragma once
// Colour values: named colours, #rgb, #rrggbb, rgb() and rgba().

#include "importing/svg_types.hpp"

#include <optional>
#include <string_view>

namespace plantora::importing {

struct RgbaColor {
  Rgb rgb;
  double alpha = 1.0;
};

// `currentColor` is not a colour here; the style code resolves it.
std::optional<RgbaColor> parse_color(std::string_view text);

} // namespace plantora::importing
