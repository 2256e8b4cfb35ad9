#include "exporting/floor_svg.hpp"
#include "exporting/image_export.hpp"
#include "util/within_memory.hpp"

namespace plantora::exporting {

namespace {

// A floor within the pixel limits can still need more than the memory left: the renderer's
// buffer, the encoder's room, the PDF's copy of the pixels.
template <class Work> std::expected<std::string, std::string> within_memory(Work&& work) {
  return util::within_memory(std::forward<Work>(work), [](std::string_view why) {
    return std::expected<std::string, std::string>(std::unexpect, why);
  });
}

} // namespace

std::expected<std::string, std::string> floor_to_png(const document::Floor& floor,
                                                     const ImagePorts& ports) {
  return within_memory([&] { return svg_to_png(floor_to_svg(floor), ports); });
}

std::expected<std::string, std::string> floor_to_pdf(const document::Floor& floor,
                                                     const ImagePorts& ports) {
  auto png = floor_to_png(floor, ports);
  if (!png) {
    return std::unexpected(png.error());
  }
  return within_memory([&] { return png_to_pdf(*png, ports); });
}

} // namespace plantora::exporting
