// Previews of a polygon, a Bezier path and a rectangle being drawn.

#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/element_painting.hpp"

#include <algorithm>
#include <vector>

namespace plantora::ui {
namespace {

constexpr float PREVIEW_WIDTH = 2.0f;
constexpr float DOT_RADIUS = 5.0f;
constexpr float CONTROL_RING_RADIUS = 4.0f;

} // namespace

void CanvasState::draw_previews(Painter& painter, const CanvasSettings& settings,
                                const InputFrame& in) const {
  if (drawing_polygon && !polygon_points.empty()) {
    std::vector<Vec2> pts;
    pts.reserve(polygon_points.size());
    for (drawing::Point2 p : polygon_points) {
      pts.push_back(to_screen(p));
    }
    // Placed points are joined in order. The rubber band from the last point to the pointer shows
    // where the next point would go.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      painter.line(pts[i], pts[i + 1], PREVIEW_WIDTH, colors::SELECTION);
    }
    if (in.hover_pos) {
      painter.line(pts.back(), *in.hover_pos, 1.0f, colors::RUBBER_BAND);
    }
    for (Vec2 p : pts) {
      painter.circle_filled(p, DOT_RADIUS, colors::SELECTION);
    }
  }

  if (drawing_bezier && !bezier_points.empty()) {
    std::vector<Vec2> pts;
    pts.reserve(bezier_points.size());
    for (drawing::Point2 p : bezier_points) {
      pts.push_back(to_screen(p));
    }
    std::vector<Vec2> curve;
    // Points run anchor, control, control, anchor, and each curve shares its end anchor with the
    // next, so curves start at every third index. Example: 7 points give the curves 0..3 and 3..6.
    // Points of an unfinished curve show only as dots and rings.
    for (std::size_t i = 0; i + 3 < pts.size(); i += 3) {
      curve.assign(1, pts[i]);
      // Each curve is sampled at CUBIC_SEGMENTS + 1 points, both ends included.
      for (int k = 1; k <= CUBIC_SEGMENTS; ++k) {
        curve.push_back(cubic_point(pts[i], pts[i + 1], pts[i + 2], pts[i + 3],
                                    static_cast<float>(k) / CUBIC_SEGMENTS));
      }
      painter.polyline(curve, false, PREVIEW_WIDTH, colors::SELECTION);
      painter.line(pts[i], pts[i + 1], 1.0f, colors::BEZIER_HANDLE_LINE);
      painter.line(pts[i + 2], pts[i + 3], 1.0f, colors::BEZIER_HANDLE_LINE);
    }
    if (in.hover_pos) {
      painter.line(pts.back(), *in.hover_pos, 1.0f, colors::RUBBER_BAND);
    }
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // Anchors, at indices divisible by 3, are drawn as filled dots and control points as rings.
      if (i % 3 == 0) {
        painter.circle_filled(pts[i], DOT_RADIUS, colors::SELECTION);
      } else {
        painter.ring(pts[i], CONTROL_RING_RADIUS, 2.0f, colors::ROTATE_HANDLE);
      }
    }
  }

  if (drag_start && drag_mode == DragMode::Drawing && settings.tool == Tool::Rectangle &&
      in.hover_pos) {
    const Vec2 a = *drag_start;
    const Vec2 b = *in.hover_pos;
    // The rectangle is taken in screen space from the drag start to the pointer, then normalised
    // so a drag in any direction gives positive width and height.
    painter.rect_stroke(
        {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}, 0.0f,
        PREVIEW_WIDTH, colors::SELECTION);
  }
}

} // namespace plantora::ui
