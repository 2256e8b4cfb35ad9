#pragma once
// The resolved form of an SVG document: groups with their own transforms, and paths.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace plantora::importing {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Vec2&) const = default;
};

// [a b c d e f]: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct Transform {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Transform translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  bool operator==(const Transform&) const = default;
};

// `outer * inner`: a point is mapped by `inner` first, then by `outer`.
inline Transform operator*(const Transform& m, const Transform& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

enum class SegmentKind : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// Points taken per kind: 1, 1, 2, 3, 0 (controls first, end last).
constexpr int segment_points(SegmentKind k) {
  switch (k) {
  case SegmentKind::MoveTo:
  case SegmentKind::LineTo:
    return 1;
  case SegmentKind::QuadTo:
    return 2;
  case SegmentKind::CubicTo:
    return 3;
  case SegmentKind::Close:
    return 0;
  }
  return 0;
}

// Segments as kinds plus one flat list of their points.
struct PathData {
  std::vector<SegmentKind> kinds;
  std::vector<Vec2> points;

  bool empty() const { return kinds.empty(); }
  bool operator==(const PathData&) const = default;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A solid colour, or a gradient or pattern (`server`).
struct Paint {
  bool server = false;
  Rgb color;
  double opacity = 1.0; // the fill- or stroke-opacity, times a colour's own alpha
  bool operator==(const Paint&) const = default;
};

struct Stroke {
  Paint paint;
  double width = 1.0;
  bool operator==(const Stroke&) const = default;
};

struct SvgPath {
  PathData data;
  std::optional<Paint> fill;
  std::optional<Stroke> stroke;
  bool operator==(const SvgPath&) const = default;
};

struct SvgNode;

struct SvgGroup {
  Transform transform;
  double opacity = 1.0;
  std::vector<SvgNode> children;
  bool operator==(const SvgGroup&) const = default;
};

struct SvgNode {
  std::variant<SvgGroup, SvgPath> value;
  bool operator==(const SvgNode&) const = default;
};

struct SvgSize {
  double width = 0.0;
  double height = 0.0;
  bool operator==(const SvgSize&) const = default;
};

struct SvgDocument {
  SvgGroup root; // its transform maps the root view box onto `size`
  SvgSize size;
};

} // namespace plantora::importing
