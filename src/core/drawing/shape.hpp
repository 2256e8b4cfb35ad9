#pragma once
// Value types of everything drawn on a floor, and the geometry queries on them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plantora::drawing {

struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Point2&) const = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Color&) const = default;
};

struct Style {
  std::optional<Color> fill;
  std::optional<Color> stroke;
  float stroke_width = 0.0f;
  bool eq(const Style& other) const;
  bool operator==(const Style& other) const { return eq(other); }
};

struct MoveTo {
  Point2 point;
  bool operator==(const MoveTo&) const = default;
};
struct LineTo {
  Point2 point;
  bool operator==(const LineTo&) const = default;
};
struct QuadTo {
  Point2 control;
  Point2 end;
  bool operator==(const QuadTo&) const = default;
};
struct CubicTo {
  Point2 control1;
  Point2 control2;
  Point2 end;
  bool operator==(const CubicTo&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};

using PathSegment = std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close>;

bool path_segments_eq(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b);

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const Rect&) const = default;
};
struct Polygon {
  std::vector<Point2> points;
  bool operator==(const Polygon&) const = default;
};
struct Line {
  Point2 start;
  Point2 end;
  bool operator==(const Line&) const = default;
};
struct Path {
  std::vector<PathSegment> segments;
  bool operator==(const Path& other) const { return path_segments_eq(segments, other.segments); }
};

// Axis-aligned box; `min` may lie beyond `max` (a rectangle with a negative size).
struct BoundingBox {
  Point2 min;
  Point2 max;
  bool operator==(const BoundingBox&) const = default;
};

struct Shape {
  std::variant<Rect, Polygon, Line, Path> kind;

  Shape() = default;
  Shape(Rect r) : kind(std::move(r)) {}
  Shape(Polygon p) : kind(std::move(p)) {}
  Shape(Line l) : kind(std::move(l)) {}
  Shape(Path p) : kind(std::move(p)) {}

  BoundingBox bounding_box() const;
  // Finite for every finite shape, also one whose box passes the float range.
  Point2 center() const;
  bool contains_point(float px, float py) const;
  // A coordinate pushed past the float range stops at its edge. The offset is a double so that
  // a move between far ends of the range can be said at all.
  void translate(double dx, double dy);

  bool operator==(const Shape&) const = default;
};

// The float nearest to `v`, held within the finite range; NaN stays NaN. Values that the program
// derives and writes go through it, so that its reader can take them back.
float finite_f32(double v);

struct Layer {
  std::uint64_t id = 0;
  std::string name;
  bool visible = true;
  bool locked = false;
  bool operator==(const Layer&) const = default;
};

struct Element {
  std::string id;
  std::string name;
  Shape shape;
  Style style;
  std::uint64_t layer_id = 0;
  bool visible = true;
  bool locked = false;
  float rotation = 0.0f; // radians, about the centre of the shape's bounding box
  std::optional<std::string> group_id;

  // Top-left, top-right, bottom-right, bottom-left of the box, turned by `rotation`.
  std::array<Point2, 4> rotated_corners() const;
  Element clone() const { return *this; }

  // Floats compare by value: NaN equals nothing, 0.0 equals -0.0.
  bool operator==(const Element&) const = default;
};

} // namespace plantora::drawing
