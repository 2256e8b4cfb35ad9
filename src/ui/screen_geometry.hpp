/*
 * Value types for screen positions and rectangles, with component-wise arithmetic; a rectangle is
 * given by its min and max corners.
 */
#pragma once
// Positions and rectangles on the screen, in the GUI toolkit's logical pixels.

namespace plantora::ui {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vec2&) const = default;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float k) {
  return {a.x * k, a.y * k};
}

struct ScreenRect {
  Vec2 min;
  Vec2 max;
  bool operator==(const ScreenRect&) const = default;

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  // Half-open: points on the max edges lie outside, and a rectangle whose min equals its max
  // contains no point.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

} // namespace plantora::ui
