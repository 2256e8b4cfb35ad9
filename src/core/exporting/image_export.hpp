#pragma once
// A floor as a PNG picture (its SVG at twice its size on white) and as a one-page PDF.

#include "document/floor.hpp"
#include "imaging/raster_codec.hpp"
#include "imaging/svg_renderer.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace plantora::exporting {

// The outside help both exports need; not owned.
struct ImagePorts {
  const imaging::SvgRenderer& renderer;
  const imaging::RasterCodec& codec;
};

// PNG bytes of an SVG text rendered at twice its document size on opaque white.
std::expected<std::string, std::string> svg_to_png(std::string_view svg, const ImagePorts& ports);

// The PDF of the PNG that svg_to_png made; its errors pass through unchanged.
std::expected<std::string, std::string> png_to_pdf(std::string_view png, const ImagePorts& ports);

// The floor's picture and document; memory that runs out is the error "out of memory".
std::expected<std::string, std::string> floor_to_png(const document::Floor& floor,
                                                     const ImagePorts& ports);
std::expected<std::string, std::string> floor_to_pdf(const document::Floor& floor,
                                                     const ImagePorts& ports);

} // namespace plantora::exporting
