#pragma once
// The size a PNG, JPEG, GIF or WebP picture announces in its header, read without decoding.

#include "imaging/rgba_image.hpp"

#include <optional>
#include <string_view>

namespace plantora::imaging {

// Whether the bytes start as a PNG, JPEG, GIF or WebP picture does.
bool has_raster_signature(std::string_view bytes);

// None for bytes of another kind, or a header cut short or without a size.
std::optional<PictureSize> raster_header_size(std::string_view bytes);

} // namespace plantora::imaging
