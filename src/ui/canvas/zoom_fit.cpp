/*
 * Sets zoom and pan so that a group of elements fills the canvas with a margin and sits at its
 * centre. Both commands collect visible elements, either all of them or the selected ones, and
 * pass them to fit_box. fit_box joins their boxes, picks the zoom at which the joined box takes
 * 1/MARGIN of the canvas on its tighter axis, clamps it and centres the box. They read the
 * canvas_rect that update_view stores, and any degenerate or non-finite step leaves the view as it
 * was.
 */
#include "ui/canvas/zoom_fit.hpp"

#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/view_math.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plantora::ui {
namespace {

// The joined box takes 1/1.2 of the canvas, about 83%, on its tighter axis.
constexpr float MARGIN = 1.2f;

void fit_box(CanvasState& state, const document::Floor& floor,
             const std::vector<const drawing::Element*>& elements) {
  // Callers pass at least one element; fmin and fmax skip a NaN bound, so one bad box does not
  // spoil the joined box.
  drawing::Point2 lo = elements.front()->shape.bounding_box().min;
  drawing::Point2 hi = elements.front()->shape.bounding_box().max;
  for (const drawing::Element* e : elements) {
    const drawing::BoundingBox b = e->shape.bounding_box();
    lo = {std::fmin(lo.x, b.min.x), std::fmin(lo.y, b.min.y)};
    hi = {std::fmax(hi.x, b.max.x), std::fmax(hi.y, b.max.y)};
  }
  const float w = hi.x - lo.x;
  const float h = hi.y - lo.y;
  // A joined box with no width or no height, such as one horizontal line or a single point, has no
  // scale to fit, so the view stays.
  if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h)) {
    return;
  }
  const ScreenRect& r = *state.canvas_rect;
  const float vw = floor.viewbox_width;
  const float vh = floor.viewbox_height;
  const float fit = fit_factor(r.width(), r.height(), vw, vh);
  const float wanted = std::fmin(r.width() / (MARGIN * w), r.height() / (MARGIN * h));
  if (!std::isfinite(fit) || !(fit > 0.0f) || !std::isfinite(wanted) || !(wanted > 0.0f)) {
    return; // no usable view to fit into
  }
  // Zoom is relative to the fit scale: with fit 1.5 and wanted 3, zoom is 2 before clamping, so
  // the final scale is fit times zoom.
  const float zoom = std::clamp(wanted / fit, MIN_ZOOM, MAX_ZOOM);
  const float scale = fit * zoom;
  const drawing::Point2 c{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
  // Screen-unit pan that puts the box centre on the viewbox centre, which update_view places at
  // the canvas centre: origin + c * scale then equals the canvas midpoint.
  const Vec2 pan{(vw / 2.0f - c.x) * scale, (vh / 2.0f - c.y) * scale};
  if (!std::isfinite(pan.x) || !std::isfinite(pan.y)) {
    return;
  }
  state.zoom = zoom;
  state.pan = pan;
}

} // namespace

void zoom_to_fit(CanvasState& state, const document::Floor& floor) {
  if (!state.canvas_rect) {
    return;
  }
  const std::vector<const drawing::Element*> visible = floor.visible_elements();
  if (visible.empty()) {
    // With nothing visible the view goes back to the plain fit.
    state.zoom = 1.0f;
    state.pan = {};
    return;
  }
  fit_box(state, floor, visible);
}

void zoom_to_selection(CanvasState& state, const document::Floor& floor) {
  if (!state.canvas_rect || state.selected_ids.empty()) {
    return;
  }
  std::vector<const drawing::Element*> chosen;
  for (const drawing::Element* e : floor.visible_elements()) {
    if (state.selected_ids.contains(e->id)) {
      chosen.push_back(e);
    }
  }
  if (!chosen.empty()) {
    fit_box(state, floor, chosen);
  }
}

} // namespace plantora::ui
