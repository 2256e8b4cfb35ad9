#pragma once
// Curve sampling shared by element painting and the previews.

#include "ui/screen_geometry.hpp"

namespace plantora::ui {

inline constexpr int QUAD_SEGMENTS = 20;
inline constexpr int CUBIC_SEGMENTS = 30;

Vec2 quad_point(Vec2 p0, Vec2 p1, Vec2 p2, float t);
Vec2 cubic_point(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t);

// The outline stroke width of an element drawn at `scale`.
float element_stroke_width(float stroke_width, float scale, bool selected);

} // namespace plantora::ui
