#include "drawing/shape.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace plantora::drawing {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kLineTolerance = 5.0f;
constexpr float kNoRotation = 0.001f;

bool is_signalling(float v) {
  return std::isnan(v) && (std::bit_cast<std::uint32_t>(v) & 0x00400000u) == 0;
}

// What the library's fminf and fmaxf give, inlined (calls to them were most of the box's cost):
// for numbers the second operand unless the first is strictly smaller (larger), zeros of either
// sign alike; a quiet NaN operand is skipped, two NaNs or a signalling one give NaN.
float nan_result(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || is_signalling(a) || is_signalling(b)
             ? a + b
             : (std::isnan(a) ? b : a);
}
float fmin_of(float a, float b) {
  if (std::isunordered(a, b)) [[unlikely]]
    return nan_result(a, b);
  return a < b ? a : b;
}
float fmax_of(float a, float b) {
  if (std::isunordered(a, b)) [[unlikely]]
    return nan_result(a, b);
  return a > b ? a : b;
}

// Folds points into a box with min/max that skip NaN operands. Starts from finite extremes, so an
// axis of only NaN coordinates keeps (M, -M).
struct BoxFold {
  BoundingBox box{{kFloatMax, kFloatMax}, {-kFloatMax, -kFloatMax}};
  void add(Point2 p) {
    box.min.x = fmin_of(box.min.x, p.x);
    box.min.y = fmin_of(box.min.y, p.y);
    box.max.x = fmax_of(box.max.x, p.x);
    box.max.y = fmax_of(box.max.y, p.y);
  }
};

// Visits the points of a segment in order; `Seg` is PathSegment or const PathSegment.
template <class Seg, class F> void for_each_point(Seg& segment, F&& f) {
  std::visit(
      [&](auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, MoveTo> || std::is_same_v<T, LineTo>) {
          f(s.point);
        } else if constexpr (std::is_same_v<T, QuadTo>) {
          f(s.control);
          f(s.end);
        } else if constexpr (std::is_same_v<T, CubicTo>) {
          f(s.control1);
          f(s.control2);
          f(s.end);
        }
      },
      segment);
}

bool polygon_contains(const std::vector<Point2>& pts, float px, float py) {
  const std::size_t n = pts.size();
  if (n < 3) {
    return false;
  }
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point2 a = pts[i];
    const Point2 b = pts[j];
    if ((py < a.y) != (py < b.y) && px < (py - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool line_contains(const Line& line, float px, float py) {
  const float dx = line.end.x - line.start.x;
  const float dy = line.end.y - line.start.y;
  const float len2 = dx * dx + dy * dy;
  const float rx = px - line.start.x;
  const float ry = py - line.start.y;
  float distance;
  if (len2 == 0.0f) {
    distance = std::sqrt(rx * rx + ry * ry);
  } else {
    float t = (rx * dx + ry * dy) / len2;
    // Written so that a NaN t stays NaN.
    if (t < 0.0f) {
      t = 0.0f;
    }
    if (t > 1.0f) {
      t = 1.0f;
    }
    const float ex = px - (line.start.x + t * dx);
    const float ey = py - (line.start.y + t * dy);
    distance = std::sqrt(ex * ex + ey * ey);
  }
  return distance < kLineTolerance;
}

} // namespace

bool Style::eq(const Style& other) const {
  return stroke_width == other.stroke_width && fill == other.fill && stroke == other.stroke;
}

bool path_segments_eq(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) {
      return false;
    }
  }
  return true;
}

BoundingBox Shape::bounding_box() const {
  return std::visit(
      [](const auto& s) -> BoundingBox {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Rect>) {
          return {{s.x, s.y}, {s.x + s.width, s.y + s.height}};
        } else if constexpr (std::is_same_v<T, Line>) {
          return {{fmin_of(s.start.x, s.end.x), fmin_of(s.start.y, s.end.y)},
                  {fmax_of(s.start.x, s.end.x), fmax_of(s.start.y, s.end.y)}};
        } else if constexpr (std::is_same_v<T, Polygon>) {
          if (s.points.empty()) {
            return {};
          }
          BoxFold fold;
          for (const Point2& p : s.points) {
            fold.add(p);
          }
          return fold.box;
        } else {
          if (s.segments.empty()) {
            return {};
          }
          BoxFold fold;
          for (const PathSegment& seg : s.segments) {
            for_each_point(seg, [&](Point2 p) { fold.add(p); });
          }
          // No point at all (only Close segments) or no usable x.
          if (fold.box.min.x == kFloatMax) {
            return {};
          }
          return fold.box;
        }
      },
      kind);
}

float finite_f32(double v) {
  // Clamped before the conversion, which is undefined beyond the float range.
  if (v > kFloatMax) {
    return kFloatMax;
  }
  if (v < -kFloatMax) {
    return -kFloatMax;
  }
  return static_cast<float>(v);
}

Point2 Shape::center() const {
  BoundingBox b = bounding_box();
  // The far corner of a rectangle may pass the float range; it is taken in double then. The
  // halving is in double too, so the sum of the corners cannot overflow. For every box whose
  // float arithmetic does not overflow, both give the same float.
  double max_x = b.max.x;
  double max_y = b.max.y;
  if (const auto* r = std::get_if<Rect>(&kind)) {
    if (std::isinf(b.max.x)) {
      max_x = static_cast<double>(r->x) + r->width;
    }
    if (std::isinf(b.max.y)) {
      max_y = static_cast<double>(r->y) + r->height;
    }
  }
  return {finite_f32((b.min.x + max_x) * 0.5), finite_f32((b.min.y + max_y) * 0.5)};
}

bool Shape::contains_point(float px, float py) const {
  return std::visit(
      [&](const auto& s) -> bool {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Rect>) {
          return s.x <= px && px <= s.x + s.width && s.y <= py && py <= s.y + s.height;
        } else if constexpr (std::is_same_v<T, Polygon>) {
          return polygon_contains(s.points, px, py);
        } else if constexpr (std::is_same_v<T, Line>) {
          return line_contains(s, px, py);
        } else {
          const BoundingBox b = bounding_box();
          return b.min.x <= px && px <= b.max.x && b.min.y <= py && py <= b.max.y;
        }
      },
      kind);
}

void Shape::translate(double dx, double dy) {
  // In double, then back: for a float offset, the same float as a float sum wherever that sum
  // stays finite.
  const auto add = [](float& v, double d) { v = finite_f32(v + d); };
  const auto move = [&](Point2& p) {
    add(p.x, dx);
    add(p.y, dy);
  };
  std::visit(
      [&](auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Rect>) {
          add(s.x, dx);
          add(s.y, dy);
        } else if constexpr (std::is_same_v<T, Polygon>) {
          for (Point2& p : s.points) {
            move(p);
          }
        } else if constexpr (std::is_same_v<T, Line>) {
          move(s.start);
          move(s.end);
        } else {
          for (PathSegment& seg : s.segments) {
            for_each_point(seg, move);
          }
        }
      },
      kind);
}

std::array<Point2, 4> Element::rotated_corners() const {
  const BoundingBox b = shape.bounding_box();
  std::array<Point2, 4> corners{Point2{b.min.x, b.min.y}, Point2{b.max.x, b.min.y},
                                Point2{b.max.x, b.max.y}, Point2{b.min.x, b.max.y}};
  // Also taken for NaN: the comparison is false.
  if (std::fabs(rotation) < kNoRotation) {
    return corners;
  }
  const Point2 c{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
  const float s = std::sin(rotation);
  const float k = std::cos(rotation);
  for (Point2& p : corners) {
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    p = {c.x + dx * k - dy * s, c.y + dx * s + dy * k};
  }
  return corners;
}

} // namespace plantora::drawing
