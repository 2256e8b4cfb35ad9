#pragma once
// The view box "Import Background..." gives a floor: the picture's own size.

#include "imaging/raster_codec.hpp"
#include "imaging/svg_renderer.hpp"

#include <optional>
#include <string>

namespace plantora::imaging {

// An SVG's document size by the SVG import's rule, or a PNG's or JPEG's size in pixels read from
// its header (the decoder chosen by the extension). None for another kind, an unreadable file, a
// size that is not finite and positive, or a picture too large to show: the view box then stays.
std::optional<SvgSize> picture_view_box(const std::string& path, const RasterCodec& codec);

} // namespace plantora::imaging
