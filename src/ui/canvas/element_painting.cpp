// Painting one element: its shape, its selection marks and its name.

#include "ui/canvas/element_painting.hpp"

#include "drawing/triangulate.hpp"
#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/handles.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plantora::ui {
namespace {

// All of these sizes are in screen pixels, so the marks keep their size at every zoom.
constexpr float POINT_DOT_RADIUS = 5.0f;
constexpr float HANDLE_HALF = 4.0f;
constexpr float ROTATE_DISC_RADIUS = 6.0f;
constexpr float NAME_SIZE = 12.0f;

Rgba rgba(drawing::Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Scratch buffers reused from element to element, so a frame does not allocate per shape.
struct Scratch {
  std::vector<Vec2> points;
  std::vector<float> xy;
  std::vector<Vec2> dots;
  std::vector<std::uint32_t> triangles;
};
// thread_local gives each painting thread its own buffers. Their capacity outlives each call, so a
// frame does not allocate per shape.
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// Each resize handle is an 8 × 8 square centred on its point. A line joins the top middle to the
// rotate disc.
void paint_handles(Painter& painter, const RectHandles& h) {
  for (Vec2 p : h.resize) {
    painter.rect_filled(
        {{p.x - HANDLE_HALF, p.y - HANDLE_HALF}, {p.x + HANDLE_HALF, p.y + HANDLE_HALF}}, 0.0f,
        colors::SELECTION);
  }
  painter.line(h.top_mid, h.rotate, 1.0f, colors::SELECTION);
  painter.circle_filled(h.rotate, ROTATE_DISC_RADIUS, colors::ROTATE_HANDLE);
}

} // namespace

// Quadratic Bézier in Bernstein form: t=0 gives p0, t=1 gives p2, and t=0.5 gives 0.25·p0 + 0.5·p1
// + 0.25·p2.
Vec2 quad_point(Vec2 p0, Vec2 p1, Vec2 p2, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

// Cubic Bézier in Bernstein form: t=0 gives p0, t=1 gives p3, and at t=0.5 the weights are 1/8,
// 3/8, 3/8, 1/8.
Vec2 cubic_point(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

// The scale is capped at 2, so zooming in past 2 no longer thickens strokes. A selected stroke is
// 1.5× but at least 2 px: stroke 2 at scale 0.5 gives 1, or 2 when selected; at scale 4 it gives
// 4, or 6 when selected.
float element_stroke_width(float stroke_width, float scale, bool selected) {
  const float width = std::min(scale, 2.0f) * stroke_width;
  return selected ? std::max(1.5f * width, 2.0f) : width;
}

void CanvasState::draw_element(Painter& painter, const drawing::Element& element) const {
  const bool selected = selected_ids.contains(element.id);
  const Rgba fill = element.style.fill ? rgba(*element.style.fill) : colors::DEFAULT_FILL;
  // A selected element's outline always takes the selection colour, whatever its own stroke.
  const Rgba stroke =
      selected ? colors::SELECTION
               : (element.style.stroke ? rgba(*element.style.stroke) : colors::DEFAULT_STROKE);
  const float width = element_stroke_width(element.style.stroke_width, scale, selected);
  Scratch& s = scratch();
  // The shared dot buffer is emptied for each element, since dots are painted after the shape
  // branch.
  s.dots.clear();

  if (const auto* r = std::get_if<drawing::Rect>(&element.shape.kind)) {
    // An unrotated rectangle is drawn from two screen corners; a rotated one is drawn as a convex
    // quad of its rotated corners.
    if (!is_rotated(element.rotation)) {
      const ScreenRect box{to_screen({r->x, r->y}), to_screen({r->x + r->width, r->y + r->height})};
      painter.rect_filled(box, 0.0f, fill);
      painter.rect_stroke(box, 0.0f, width, stroke);
    } else {
      const auto corners = element.rotated_corners();
      std::array<Vec2, 4> quad;
      for (std::size_t i = 0; i < 4; ++i) {
        quad[i] = to_screen(corners[i]);
      }
      painter.convex_filled(quad, fill);
      painter.polyline(quad, true, width, stroke);
    }
    if (selected) {
      paint_handles(painter, rect_handles(element, *r, scale, origin));
    }
  } else if (const auto* poly = std::get_if<drawing::Polygon>(&element.shape.kind)) {
    // With fewer than three points there is no area to fill, so the method returns before painting
    // anything.
    if (poly->points.size() < 3) {
      return; // not even its name
    }
    s.points.clear();
    s.xy.clear();
    for (drawing::Point2 p : poly->points) {
      const Vec2 q = to_screen(p);
      s.points.push_back(q);
      s.xy.push_back(q.x);
      s.xy.push_back(q.y);
    }
    // The triangulation reads the flat x,y list and writes indices into `s.points`, which is
    // filled in the same order.
    drawing::triangulate(s.xy, s.triangles);
    painter.triangles_filled(s.points, s.triangles, fill);
    // Repeating the first point closes the outline, and the selection dots leave out that repeated
    // point.
    s.points.push_back(s.points.front());
    painter.polyline(s.points, false, width, stroke);
    if (selected) {
      s.dots.assign(s.points.begin(), s.points.end() - 1);
    }
  } else if (const auto* line = std::get_if<drawing::Line>(&element.shape.kind)) {
    const Vec2 a = to_screen(line->start);
    const Vec2 b = to_screen(line->end);
    painter.line(a, b, width, stroke);
    if (selected) {
      s.dots = {a, b};
    }
  } else if (const auto* path = std::get_if<drawing::Path>(&element.shape.kind)) {
    // Connected runs of segments are painted as one polyline each.
    Vec2 current = to_screen({0.0f, 0.0f});
    // `current` is the pen position. A path that does not start with MoveTo begins at the floor
    // origin.
    s.points.clear();
    auto flush = [&] {
      if (s.points.size() >= 2) {
        painter.polyline(s.points, false, width, stroke);
      }
      s.points.clear();
    };
    // The first point of each run is the pen position, so a run starts where the previous segment
    // ended.
    auto extend = [&](Vec2 p) {
      if (s.points.empty()) {
        s.points.push_back(current);
      }
      s.points.push_back(p);
    };
    for (const drawing::PathSegment& seg : path->segments) {
      if (const auto* m = std::get_if<drawing::MoveTo>(&seg)) {
        // MoveTo ends the current run and moves the pen without drawing.
        flush();
        current = to_screen(m->point);
        s.dots.push_back(current);
      } else if (const auto* l = std::get_if<drawing::LineTo>(&seg)) {
        const Vec2 end = to_screen(l->point);
        extend(end);
        current = end;
        s.dots.push_back(end);
      } else if (const auto* q = std::get_if<drawing::QuadTo>(&seg)) {
        const Vec2 c = to_screen(q->control);
        const Vec2 end = to_screen(q->end);
        // Sampling starts at k=1 because the curve's start is already the pen position in the run.
        for (int k = 1; k <= QUAD_SEGMENTS; ++k) {
          extend(quad_point(current, c, end, static_cast<float>(k) / QUAD_SEGMENTS));
        }
        current = end;
        s.dots.push_back(end);
      } else if (const auto* cu = std::get_if<drawing::CubicTo>(&seg)) {
        const Vec2 c1 = to_screen(cu->control1);
        const Vec2 c2 = to_screen(cu->control2);
        const Vec2 end = to_screen(cu->end);
        for (int k = 1; k <= CUBIC_SEGMENTS; ++k) {
          extend(cubic_point(current, c1, c2, end, static_cast<float>(k) / CUBIC_SEGMENTS));
        }
        current = end;
        s.dots.push_back(end);
      } else {
        // Any other segment ends the run without drawing a closing line.
        flush(); // Close draws nothing
      }
    }
    flush();
    // A path collects its dots as it goes and drops them here when it is not selected.
    if (!selected) {
      s.dots.clear();
    }
  }

  for (Vec2 d : s.dots) {
    painter.circle_filled(d, POINT_DOT_RADIUS, colors::SELECTION);
  }
  // The name is centred on the shape's centre and drawn for every shape except a polygon with
  // fewer than three points.
  painter.text_centered(to_screen(element.shape.center()), NAME_SIZE, colors::ELEMENT_NAME,
                        element.name);
}

} // namespace plantora::ui
