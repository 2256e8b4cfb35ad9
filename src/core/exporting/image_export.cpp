/*
 * Turns SVG text into PNG bytes through the renderer and codec ports, and PNG bytes into a
 * one-page PDF through image_to_pdf. Each step checks the pixel limits before anything large is
 * allocated. Each failure is returned as text prefixed with the stage that failed.
 */
#include "exporting/image_export.hpp"

#include "exporting/image_pdf.hpp"
#include "imaging/pixel_limits.hpp"

namespace plantora::exporting {

namespace {

// The picture is rendered at twice its document size: a 400.5 by 300 view gives 801 by 600 pixels
// after truncation.
constexpr float export_scale = 2.0f;

std::unexpected<std::string> fail(std::string_view prefix, const std::string& cause) {
  return std::unexpected(std::string(prefix) + cause);
}

} // namespace

std::expected<std::string, std::string> svg_to_png(std::string_view svg, const ImagePorts& ports) {
  auto picture = ports.renderer.parse(svg);
  if (!picture) {
    return fail("Failed to parse SVG: ", picture.error());
  }
  const imaging::SvgSize size = (*picture)->size();
  const std::uint32_t pw = imaging::truncate_to_u32(size.width * export_scale);
  const std::uint32_t ph = imaging::truncate_to_u32(size.height * export_scale);
  // A side below half a unit truncates to 0 and is refused here.
  if (pw == 0 || ph == 0) {
    return std::unexpected("Invalid dimensions");
  }
  // Rows past 2^31 - 1 bytes are refused as before; the tighter bound keeps a huge view box
  // from asking for gigabytes.
  if (!imaging::pixel_buffer_bytes(pw, ph, 4)) {
    return std::unexpected("Failed to create pixel buffer");
  }
  // Rendered on opaque white, so the PDF, which drops alpha, shows the same picture.
  auto image = (*picture)->render(pw, ph, export_scale, {255, 255, 255, 255});
  if (!image) {
    return std::unexpected("Failed to create pixel buffer");
  }
  auto png = ports.codec.encode_png(*image);
  if (!png) {
    return fail("Failed to encode PNG: ", png.error());
  }
  return std::move(*png);
}

std::expected<std::string, std::string> png_to_pdf(std::string_view png, const ImagePorts& ports) {
  // The size from the header first, so the decode is bounded before it allocates.
  auto size = ports.codec.read_size(png, std::nullopt);
  if (!size) {
    return fail("Failed to load PNG: ", size.error());
  }
  if (!imaging::pixel_buffer_bytes(size->width, size->height, 4)) {
    return fail("Failed to load PNG: ", std::string(imaging::picture_too_large));
  }
  auto image = ports.codec.decode(png, std::nullopt);
  if (!image) {
    return fail("Failed to load PNG: ", image.error());
  }
  // image_to_pdf steps through four bytes per pixel, so a decoded buffer of any other length is
  // refused before it is reached.
  if (image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
    return fail("Failed to load PNG: ", "pixel data does not match the picture's size");
  }
  return image_to_pdf(*image);
}

} // namespace plantora::exporting
