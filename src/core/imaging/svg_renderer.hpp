#pragma once
// SVG rendering as a port: the real one draws with librsvg and cairo, tests use fakes.

#include "imaging/rgba_image.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::imaging {

// A document's size in user units.
struct SvgSize {
  float width = 0.0f;
  float height = 0.0f;
};

// A parsed SVG document, ready to be drawn any number of times.
class SvgPicture {
public:
  virtual ~SvgPicture() = default;
  // Width and height with their units at 96 per inch; without them, the view box's size.
  virtual SvgSize size() const = 0;
  // Draws the document scaled by `scale` (no translation) into a width x height picture first
  // filled with `fill` (straight RGBA). The caller has checked the size with pixel_buffer_bytes.
  // The error is the renderer's description.
  virtual std::expected<RgbaImage, std::string> render(std::uint32_t width, std::uint32_t height,
                                                       float scale,
                                                       std::array<std::uint8_t, 4> fill) const = 0;
};

class SvgRenderer {
public:
  virtual ~SvgRenderer() = default;
  // Parses SVG bytes; nothing outside them is loaded. The error is the parser's description.
  virtual std::expected<std::unique_ptr<SvgPicture>, std::string>
  parse(std::string_view svg) const = 0;
  // The pixel size at which the renderer decodes an SVG document that another one draws as a
  // picture, 0 x 0 when it draws nothing of it; none when it cannot tell, and a renderer that
  // knows no such rule tells none, so such pictures are refused. Pictures the document embeds
  // may be decoded meanwhile.
  virtual std::optional<PictureSize> embedded_svg_size(std::string_view) const {
    return std::nullopt;
  }
};

} // namespace plantora::imaging
