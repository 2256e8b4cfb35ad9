#pragma once
// The `transform` attribute: a list of matrix, translate, scale, rotate, skewX and skewY.

#include "importing/svg_types.hpp"

#include <optional>
#include <string_view>

namespace plantora::importing {

// The product of the list, left to right; none when the text does not read as a list.
std::optional<Transform> parse_transform(std::string_view text);

} // namespace plantora::importing
