#pragma once
// A painter that records every call, for tests that ask what was drawn where.

#include "ui/paint/painter.hpp"

#include <string>
#include <vector>

namespace plantora::ui {

enum class PaintKind {
  RectFilled,
  RectStroke,
  Line,
  Polyline,
  ConvexFilled,
  Triangles,
  Circle,
  Ring,
  Text,
  Image
};

struct PaintOp {
  PaintKind kind = PaintKind::Line;
  std::vector<Vec2> points; // rect: min, max; line: a, b; circle and ring: centre; text: anchor
  std::vector<std::uint32_t> indices;
  float width = 0.0f;  // stroke width
  float radius = 0.0f; // circle and ring radius, rect rounding, text size
  bool closed = false;
  Rgba color;
  std::string text;
  TextureId texture = 0;
};

class RecordingPainter final : public Painter {
public:
  std::vector<PaintOp> ops;

  void rect_filled(const ScreenRect& r, float rounding, Rgba fill) override {
    push({PaintKind::RectFilled, {r.min, r.max}, {}, 0.0f, rounding, false, fill});
  }
  void rect_stroke(const ScreenRect& r, float rounding, float width, Rgba stroke) override {
    push({PaintKind::RectStroke, {r.min, r.max}, {}, width, rounding, false, stroke});
  }
  void line(Vec2 a, Vec2 b, float width, Rgba stroke) override {
    push({PaintKind::Line, {a, b}, {}, width, 0.0f, false, stroke});
  }
  void polyline(std::span<const Vec2> points, bool closed, float width, Rgba stroke) override {
    push({PaintKind::Polyline, {points.begin(), points.end()}, {}, width, 0.0f, closed, stroke});
  }
  void convex_filled(std::span<const Vec2> points, Rgba fill) override {
    push({PaintKind::ConvexFilled, {points.begin(), points.end()}, {}, 0.0f, 0.0f, true, fill});
  }
  void triangles_filled(std::span<const Vec2> points, std::span<const std::uint32_t> indices,
                        Rgba fill) override {
    push({PaintKind::Triangles,
          {points.begin(), points.end()},
          {indices.begin(), indices.end()},
          0.0f,
          0.0f,
          false,
          fill});
  }
  void circle_filled(Vec2 center, float radius, Rgba fill) override {
    push({PaintKind::Circle, {center}, {}, 0.0f, radius, false, fill});
  }
  void ring(Vec2 center, float radius, float width, Rgba stroke) override {
    push({PaintKind::Ring, {center}, {}, width, radius, false, stroke});
  }
  void text_centered(Vec2 center, float size, Rgba color, std::string_view text) override {
    PaintOp op{PaintKind::Text, {center}, {}, 0.0f, size, true, color};
    op.text = text;
    push(std::move(op));
  }
  void text(Vec2 top_left, float size, Rgba color, std::string_view text) override {
    PaintOp op{PaintKind::Text, {top_left}, {}, 0.0f, size, false, color};
    op.text = text;
    push(std::move(op));
  }
  void image(TextureId texture, const ScreenRect& r, Vec2 uv_min, Vec2 uv_max, Rgba tint) override {
    PaintOp op{PaintKind::Image, {r.min, r.max, uv_min, uv_max}, {}, 0.0f, 0.0f, false, tint};
    op.texture = texture;
    push(std::move(op));
  }

  // The recorded calls of one kind, in order.
  std::vector<const PaintOp*> of(PaintKind kind) const {
    std::vector<const PaintOp*> found;
    for (const PaintOp& op : ops) {
      if (op.kind == kind) {
        found.push_back(&op);
      }
    }
    return found;
  }

private:
  void push(PaintOp op) { ops.push_back(std::move(op)); }
};

} // namespace plantora::ui
