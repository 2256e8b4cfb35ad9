#pragma once
// The narrow painting interface of the canvas, the minimap and the live preview. Colours are
// unmultiplied 8-bit RGBA; positions are screen positions.

#include "ui/screen_geometry.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace plantora::ui {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Rgba&) const = default;
};

using TextureId = std::uintptr_t;

class Painter {
public:
  virtual ~Painter() = default;

  virtual void rect_filled(const ScreenRect& r, float rounding, Rgba fill) = 0;
  virtual void rect_stroke(const ScreenRect& r, float rounding, float width, Rgba stroke) = 0;
  virtual void line(Vec2 a, Vec2 b, float width, Rgba stroke) = 0;
  // `closed` joins the last point back to the first.
  virtual void polyline(std::span<const Vec2> points, bool closed, float width, Rgba stroke) = 0;
  virtual void convex_filled(std::span<const Vec2> points, Rgba fill) = 0;
  // Triangles given as index triples into `points`, filled without outline or edge smoothing.
  virtual void triangles_filled(std::span<const Vec2> points,
                                std::span<const std::uint32_t> indices, Rgba fill) = 0;
  virtual void circle_filled(Vec2 center, float radius, Rgba fill) = 0;
  virtual void ring(Vec2 center, float radius, float width, Rgba stroke) = 0;
  // Text of the proportional font at `size` pixels, centred on `center`.
  virtual void text_centered(Vec2 center, float size, Rgba color, std::string_view text) = 0;
  // Text with its top-left corner at `top_left`.
  virtual void text(Vec2 top_left, float size, Rgba color, std::string_view text) = 0;
  virtual void image(TextureId texture, const ScreenRect& r, Vec2 uv_min, Vec2 uv_max,
                     Rgba tint) = 0;
};

} // namespace plantora::ui
