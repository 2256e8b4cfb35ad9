#include "exporting/floor_svg.hpp"
#include "exporting/image_export.hpp"

namespace plantora::exporting {

std::expected<std::string, std::string> floor_to_png(const document::Floor& floor,
                                                     const ImagePorts& ports) {
  return svg_to_png(floor_to_svg(floor), ports);
}

std::expected<std::string, std::string> floor_to_pdf(const document::Floor& floor,
                                                     const ImagePorts& ports) {
  auto png = floor_to_png(floor, ports);
  if (!png) {
    return std::unexpected(png.error());
  }
  return png_to_pdf(*png, ports);
}

} // namespace plantora::exporting
