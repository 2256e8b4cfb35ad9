#include "platform/rsvg_renderer.hpp"

#include "imaging/pixel_limits.hpp"
#include "importing/svg_reader.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>

namespace plantora::platform {

namespace {

// cairo's ARGB32 is a native-endian 32-bit word, premultiplied; this gives straight RGBA bytes.
void argb32_to_straight_rgba(std::uint8_t* data, std::size_t pixel_count) {
  for (std::size_t i = 0; i < pixel_count; ++i, data += 4) {
    std::uint32_t word;
    std::memcpy(&word, data, 4);
    const std::uint32_t a = word >> 24;
    std::uint32_t r = (word >> 16) & 0xff;
    std::uint32_t g = (word >> 8) & 0xff;
    std::uint32_t b = word & 0xff;
    if (a == 0) {
      r = g = b = 0;
    } else if (a != 255) {
      r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
    }
    data[0] = static_cast<std::uint8_t>(r);
    data[1] = static_cast<std::uint8_t>(g);
    data[2] = static_cast<std::uint8_t>(b);
    data[3] = static_cast<std::uint8_t>(a);
  }
}

std::uint32_t premultiplied_argb32(std::array<std::uint8_t, 4> rgba) {
  const std::uint32_t a = rgba[3];
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
}

class RsvgPicture final : public imaging::SvgPicture {
public:
  RsvgPicture(RsvgHandle* handle, imaging::SvgSize size) : handle_(handle), size_(size) {}
  ~RsvgPicture() override { g_object_unref(handle_); }
  RsvgPicture(const RsvgPicture&) = delete;
  RsvgPicture& operator=(const RsvgPicture&) = delete;

  imaging::SvgSize size() const override { return size_; }

  std::expected<imaging::RgbaImage, std::string>
  render(std::uint32_t width, std::uint32_t height, float scale,
         std::array<std::uint8_t, 4> fill) const override {
    const auto bytes = imaging::pixel_buffer_bytes(width, height, 4);
    if (!bytes) {
      return std::unexpected(std::string(imaging::picture_too_large));
    }
    imaging::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(*bytes);
    const std::uint32_t fill_word = premultiplied_argb32(fill);
    const std::size_t pixel_count = *bytes / 4;
    for (std::size_t i = 0; i < pixel_count; ++i) {
      std::memcpy(image.pixels.data() + i * 4, &fill_word, 4);
    }

    // cairo draws straight into our buffer: ARGB32 rows of width * 4 bytes need no padding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        image.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(width) * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      std::string why = cairo_status_to_string(cairo_surface_status(surface));
      cairo_surface_destroy(surface);
      return std::unexpected(why);
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle viewport{0.0, 0.0, size_.width, size_.height};
    // A document that fails part way keeps what was drawn, as a renderer shows it.
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle_, cr, &viewport, &error)) {
      g_clear_error(&error);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    argb32_to_straight_rgba(image.pixels.data(), pixel_count);
    return image;
  }

private:
  RsvgHandle* handle_;
  imaging::SvgSize size_;
};

imaging::SvgSize document_size(RsvgHandle* handle) {
  double w = 0.0;
  double h = 0.0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  gboolean has_viewbox = FALSE;
  RsvgRectangle viewbox{};
  rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_viewbox,
                                       &viewbox);
  if (has_viewbox) {
    return {static_cast<float>(viewbox.width), static_cast<float>(viewbox.height)};
  }
  return {100.0f, 100.0f};
}

} // namespace

std::expected<std::unique_ptr<imaging::SvgPicture>, std::string>
RsvgRenderer::parse(std::string_view svg) const {
  GError* error = nullptr;
  // From memory and without a base file, so nothing outside the bytes is loaded.
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    std::string why = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return std::unexpected(why);
  }
  rsvg_handle_set_dpi(handle, 96.0);
  // The import's size rule serves the exports and backgrounds too; the library's own intrinsic
  // size only stands in where that rule finds no usable size (a zero-wide floor stays zero wide).
  const auto ours = importing::svg_document_size(svg);
  const imaging::SvgSize size =
      ours ? imaging::SvgSize{static_cast<float>(ours->width), static_cast<float>(ours->height)}
           : document_size(handle);
  return std::make_unique<RsvgPicture>(handle, size);
}

std::optional<imaging::PictureSize> RsvgRenderer::embedded_svg_size(std::string_view svg) const {
  // The library's picture loader reads such a document into a handle of its own, at the
  // library's default resolution, and makes a picture of the handle's dimensions: its width and
  // height, else its view box, else the extent of what it draws, em and ex at its own font
  // size. The same call on the same handle gives the same size.
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (handle == nullptr) {
    return std::nullopt;
  }
  RsvgDimensionData dimensions{};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const gboolean sized = rsvg_handle_get_dimensions_sub(handle, &dimensions, nullptr);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(handle);
  if (!sized || dimensions.width < 0 || dimensions.height < 0) {
    return std::nullopt;
  }
  return imaging::PictureSize{static_cast<std::uint32_t>(dimensions.width),
                              static_cast<std::uint32_t>(dimensions.height)};
}

} // namespace plantora::platform
