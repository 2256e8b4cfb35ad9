/*
 * Records each Painter call as one PaintOp appended to ops, so tests can inspect what was drawn
 * and where. All kinds share one PaintOp layout: points holds the positions, while radius and
 * closed serve several kinds as their field comments say. `of` filters the record by kind, and
 * replay makes the same calls again on another painter, op by op in recorded order.
 */
#pragma once
// A painter that records every call, for tests that ask what was drawn where.

#include "ui/paint/painter.hpp"

#include <string>
#include <vector>

namespace plantora::ui {

// Text covers both text calls; PaintOp::closed tells them apart.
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
  // Rect ops keep their rounding here and text ops their size, so replay reads it back from this
  // field.
  float radius = 0.0f; // circle and ring radius, rect rounding, text size
  bool closed = false; // polyline: joined back to the first point; text: centred on the anchor
  Rgba color;
  std::string text;
  TextureId texture = 0;
  // The defaulted comparison lets tests compare whole ops, including their points, indices and
  // text.
  bool operator==(const PaintOp&) const = default;
};

class RecordingPainter final : public Painter {
public:
  // Public, so tests can read or clear the record directly.
  std::vector<PaintOp> ops;

  void rect_filled(const ScreenRect& r, float rounding, Rgba fill) override {
    add(PaintKind::RectFilled, {r.min, r.max}, fill).radius = rounding;
  }
  void rect_stroke(const ScreenRect& r, float rounding, float width, Rgba stroke) override {
    PaintOp& op = add(PaintKind::RectStroke, {r.min, r.max}, stroke);
    op.radius = rounding;
    op.width = width;
  }
  void line(Vec2 a, Vec2 b, float width, Rgba stroke) override {
    add(PaintKind::Line, {a, b}, stroke).width = width;
  }
  void polyline(std::span<const Vec2> points, bool closed, float width, Rgba stroke) override {
    // The span's points are copied, so the op stays valid after the caller reuses its buffer.
    PaintOp& op = add(PaintKind::Polyline, {points.begin(), points.end()}, stroke);
    op.width = width;
    op.closed = closed;
  }
  void convex_filled(std::span<const Vec2> points, Rgba fill) override {
    add(PaintKind::ConvexFilled, {points.begin(), points.end()}, fill);
  }
  void triangles_filled(std::span<const Vec2> points, std::span<const std::uint32_t> indices,
                        Rgba fill) override {
    // Indices are copied along with the points; replay passes both back unchanged.
    add(PaintKind::Triangles, {points.begin(), points.end()}, fill)
        .indices.assign(indices.begin(), indices.end());
  }
  void circle_filled(Vec2 center, float radius, Rgba fill) override {
    add(PaintKind::Circle, {center}, fill).radius = radius;
  }
  void ring(Vec2 center, float radius, float width, Rgba stroke) override {
    PaintOp& op = add(PaintKind::Ring, {center}, stroke);
    op.radius = radius;
    op.width = width;
  }
  void text_centered(Vec2 center, float size, Rgba color, std::string_view text) override {
    PaintOp& op = add(PaintKind::Text, {center}, color);
    op.radius = size;
    // closed marks the text as centred, so replay calls text_centered rather than text.
    op.closed = true;
    op.text = text;
  }
  void text(Vec2 top_left, float size, Rgba color, std::string_view text) override {
    PaintOp& op = add(PaintKind::Text, {top_left}, color);
    op.radius = size;
    op.text = text;
  }
  void image(TextureId texture, const ScreenRect& r, Vec2 uv_min, Vec2 uv_max, Rgba tint) override {
    // Image ops keep four points: the rectangle's corners, then uv_min and uv_max.
    add(PaintKind::Image, {r.min, r.max, uv_min, uv_max}, tint).texture = texture;
  }

  // The recorded calls of one kind, in order.
  std::vector<const PaintOp*> of(PaintKind kind) const {
    // The results point into ops and become invalid once ops grows or is cleared.
    std::vector<const PaintOp*> found;
    for (const PaintOp& op : ops) {
      if (op.kind == kind) {
        found.push_back(&op);
      }
    }
    return found;
  }

private:
  PaintOp& add(PaintKind kind, std::vector<Vec2> points, Rgba color) {
    // Callers set their extra fields through the returned reference at once, before another add
    // can reallocate ops.
    PaintOp& op = ops.emplace_back();
    op.kind = kind;
    op.points = std::move(points);
    op.color = color;
    return op;
  }
};

// Makes the recorded calls again on `target`, in order.
inline void replay(const std::vector<PaintOp>& ops, Painter& target) {
  for (const PaintOp& op : ops) {
    // Each case indexes p for as many points as RecordingPainter stores for that kind, such as two
    // for rects and four for images.
    const std::vector<Vec2>& p = op.points;
    switch (op.kind) {
    case PaintKind::RectFilled:
      target.rect_filled({p[0], p[1]}, op.radius, op.color);
      break;
    case PaintKind::RectStroke:
      target.rect_stroke({p[0], p[1]}, op.radius, op.width, op.color);
      break;
    case PaintKind::Line:
      target.line(p[0], p[1], op.width, op.color);
      break;
    case PaintKind::Polyline:
      target.polyline(p, op.closed, op.width, op.color);
      break;
    case PaintKind::ConvexFilled:
      target.convex_filled(p, op.color);
      break;
    case PaintKind::Triangles:
      target.triangles_filled(p, op.indices, op.color);
      break;
    case PaintKind::Circle:
      target.circle_filled(p[0], op.radius, op.color);
      break;
    case PaintKind::Ring:
      target.ring(p[0], op.radius, op.width, op.color);
      break;
    case PaintKind::Text:
      if (op.closed) {
        target.text_centered(p[0], op.radius, op.color, op.text);
      } else {
        target.text(p[0], op.radius, op.color, op.text);
      }
      break;
    case PaintKind::Image:
      // p[2] and p[3] are the uv corners stored after the rectangle's corners.
      target.image(op.texture, {p[0], p[1]}, p[2], p[3], op.color);
      break;
    }
  }
}

} // namespace plantora::ui
