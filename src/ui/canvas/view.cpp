// The view transform: fit to the canvas, user zoom, user pan.

#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/view_math.hpp"

#include <cmath>

namespace plantora::ui {

// The scale at which the whole viewbox fits the canvas with its aspect kept: an 800x600 canvas
// over a 400x400 viewbox gives min(2, 1.5) = 1.5.
float fit_factor(float rw, float rh, float vw, float vh) {
  // A ratio that is not a number gives way to the other one.
  return std::fmin(rw / vw, rh / vh);
}

float snap_coordinate(float c, float grid_size) {
  if (!(grid_size > 0.0f) || !std::isfinite(grid_size)) {
    return c;
  }
  // With a step of 10, 14.9 gives 10 and -15 gives -20.
  const float snapped = std::round(c / grid_size) * grid_size; // halves away from zero
  // A huge c or a tiny step can overflow the division or product; the coordinate then stays as it
  // was instead of turning infinite.
  return std::isfinite(snapped) ? snapped : c;
}

bool is_finite(drawing::Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

void CanvasState::update_view(const ScreenRect& r, const document::Floor& floor) {
  const float rw = r.width();
  const float rh = r.height();
  const float vw = floor.viewbox_width;
  const float vh = floor.viewbox_height;
  scale = fit_factor(rw, rh, vw, vh) * zoom;
  origin = {pan.x + r.min.x + (rw - vw * scale) * 0.5f, pan.y + r.min.y + (rh - vh * scale) * 0.5f};
  // Kept so that the zoom commands, run after the canvas, fit into this frame's rectangle.
  canvas_rect = r;
}

// A zero or non-finite scale, from an empty canvas or viewbox, would make canvas_point divide by
// zero or give NaN.
bool CanvasState::view_usable() const {
  return std::isfinite(scale) && scale > 0.0f && std::isfinite(origin.x) && std::isfinite(origin.y);
}

// The inverse of to_screen, with no checks of its own; floor_point_at adds them.
drawing::Point2 CanvasState::canvas_point(Vec2 s) const {
  return {(s.x - origin.x) / scale, (s.y - origin.y) / scale};
}

drawing::Point2 CanvasState::snapped_canvas_point(Vec2 s, const CanvasSettings& settings) const {
  const drawing::Point2 p = canvas_point(s);
  if (!settings.snap_to_grid) {
    return p;
  }
  // Snapping acts per axis in floor units, after the screen-to-floor conversion.
  return {snap_coordinate(p.x, settings.grid_size), snap_coordinate(p.y, settings.grid_size)};
}

Vec2 CanvasState::to_screen(drawing::Point2 p) const {
  return {origin.x + p.x * scale, origin.y + p.y * scale};
}

// Gives no point when the view cannot be inverted or the division overflows, for instance with a
// very small scale.
std::optional<drawing::Point2> CanvasState::floor_point_at(Vec2 s) const {
  if (!view_usable()) {
    return std::nullopt;
  }
  const drawing::Point2 p = canvas_point(s);
  if (!is_finite(p)) {
    return std::nullopt;
  }
  return p;
}

} // namespace plantora::ui

namespace plantora::ui {
namespace {

// Visitor over the shape kinds; a polygon or path with no points counts as finite.
struct FiniteShape {
  bool operator()(const drawing::Rect& r) const {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
  }
  bool operator()(const drawing::Polygon& p) const {
    for (const drawing::Point2& q : p.points) {
      if (!is_finite(q)) {
        return false;
      }
    }
    return true;
  }
  bool operator()(const drawing::Line& l) const { return is_finite(l.start) && is_finite(l.end); }
  bool operator()(const drawing::Path& p) const {
    for (const drawing::PathSegment& s : p.segments) {
      const bool ok = std::visit(
          [](const auto& seg) {
            using T = std::decay_t<decltype(seg)>;
            if constexpr (std::is_same_v<T, drawing::MoveTo> ||
                          std::is_same_v<T, drawing::LineTo>) {
              return is_finite(seg.point);
            } else if constexpr (std::is_same_v<T, drawing::QuadTo>) {
              return is_finite(seg.control) && is_finite(seg.end);
            } else if constexpr (std::is_same_v<T, drawing::CubicTo>) {
              return is_finite(seg.control1) && is_finite(seg.control2) && is_finite(seg.end);
            } else {
              // Any other segment kind carries no point to check and counts as finite.
              return true;
            }
          },
          s);
      if (!ok) {
        return false;
      }
    }
    return true;
  }
};

} // namespace

// snap_each uses this to drop a translated shape whose coordinates overflowed.
bool is_finite(const drawing::Shape& shape) {
  return std::visit(FiniteShape{}, shape.kind);
}

} // namespace plantora::ui
