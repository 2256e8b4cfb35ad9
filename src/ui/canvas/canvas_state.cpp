// The frame of the canvas: view, painting, then input.

#include "ui/canvas/canvas_state.hpp"

#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/element_painting.hpp"
#include "ui/canvas/grid.hpp"
#include "ui/canvas/handles.hpp"
#include "ui/canvas/layer_split.hpp"

#include <algorithm>
#include <cmath>

namespace plantora::ui {
namespace {

// The wheel scales the zoom by 1 + 0.001 per point of scroll: at zoom 1, a scroll of 120 gives
// 1.12 and a scroll of −120 gives 0.88.
constexpr float WHEEL_ZOOM_RATE = 0.001f; // per point of scroll

// Whether anything of the element (shape, marks, name) can reach the rectangle `r`. Elements far
// outside cost nothing, which also keeps huge coordinates out of the draw list.
bool may_show(const CanvasState& s, const drawing::Element& e, const ScreenRect& r) {
  // The box's ends are put in order with fmin and fmax, so a box whose min exceeds its max still
  // tests by its true extent.
  const drawing::BoundingBox b = e.shape.bounding_box();
  float x0 = std::fmin(b.min.x, b.max.x), x1 = std::fmax(b.min.x, b.max.x);
  float y0 = std::fmin(b.min.y, b.max.y), y1 = std::fmax(b.min.y, b.max.y);
  // Turning a rectangle moves its corners outside its unrotated box, so its extent comes from the
  // four rotated corners instead.
  if (std::holds_alternative<drawing::Rect>(e.shape.kind) && is_rotated(e.rotation)) {
    const auto corners = e.rotated_corners();
    x0 = x1 = corners[0].x;
    y0 = y1 = corners[0].y;
    for (const drawing::Point2& c : corners) {
      x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x);
      y0 = std::fmin(y0, c.y), y1 = std::fmax(y1, c.y);
    }
  }
  // The margin is in screen pixels and does not grow with zoom. For example, the name "Room 1" (6
  // characters) with stroke 2 gives 48 + 24 + 6 = 78 px.
  const double margin = 48.0 + 4.0 * static_cast<double>(e.name.size()) +
                        std::fabs(static_cast<double>(e.style.stroke_width)) * 3.0;
  // The floor-to-screen mapping is done in double, so huge floor coordinates times the scale stay
  // comparable instead of overflowing float.
  const double sx0 = s.origin.x + static_cast<double>(x0) * s.scale;
  const double sx1 = s.origin.x + static_cast<double>(x1) * s.scale;
  const double sy0 = s.origin.y + static_cast<double>(y0) * s.scale;
  const double sy1 = s.origin.y + static_cast<double>(y1) * s.scale;
  // A comparison with NaN fails, so an element with an unusable box is still drawn.
  return !(sx1 < r.min.x - margin || sx0 > r.max.x + margin || sy1 < r.min.y - margin ||
           sy0 > r.max.y + margin);
}

} // namespace

// update_view sets the scale and origin that painting and input both use. Because painting runs
// before input, whatever this frame's input changes shows in the next frame.
void CanvasState::show(const ScreenRect& r, const InputFrame& in, Painter& painter,
                       document::Floor& floor, const CanvasSettings& settings,
                       drawing::History& history) {
  load_background(floor);
  update_view(r, floor);
  paint(painter, floor, settings, in);
  handle_input(in, floor, settings, history);
}

void CanvasState::paint(Painter& painter, const document::Floor& floor,
                        const CanvasSettings& settings, const InputFrame& in,
                        std::optional<std::uint64_t> floor_revision) const {
  // With no canvas rectangle yet, the empty rectangle is used, and an unusable view only gets the
  // plain fill.
  const ScreenRect r = canvas_rect.value_or(ScreenRect{});
  if (!view_usable()) {
    painter.rect_filled(r, 0.0f, colors::CANVAS_FILL);
    return;
  }
  // The visible elements split into a run below, a live run and a run above. The runs below and
  // above are painted into retained layers keyed by a hash; the live run is painted straight every
  // frame.
  const LayerSplit& split = layer_split.split(*this, floor, floor_revision);
  const std::size_t n = split.visible.size();
  auto elements = [&](Painter& p, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (may_show(*this, *split.visible[i], r)) {
        draw_element(p, *split.visible[i]);
      }
    }
  };
  // Any change of the rectangle, origin or scale changes both layer keys, so a pan or zoom
  // repaints both layers.
  KeyHasher view;
  view.add(r.min);
  view.add(r.max);
  view.add(origin);
  view.add(scale);

  // The lower layer also depends on the grid, the viewbox, its own run, the background texture (0
  // when there is none) and the background's size.
  KeyHasher below = view;
  below.add(static_cast<std::uint64_t>(settings.show_grid));
  below.add(settings.grid_size);
  below.add(Vec2{floor.viewbox_width, floor.viewbox_height});
  below.add(split.below);
  below.add(static_cast<std::uint64_t>(background_texture ? background_texture->id() : 0));
  below.add(background_size.value_or(Vec2{}));
  paint_layer(layers, LAYER_BELOW, r, below.value(), painter, [&](Painter& p) {
    p.rect_filled(r, 0.0f, colors::CANVAS_FILL);
    paint_background(p);
    if (settings.show_grid) {
      paint_grid(p, r, origin, scale, settings.grid_size, floor.viewbox_width,
                 floor.viewbox_height);
    }
    elements(p, 0, split.live_begin);
  });
  // The live run goes directly into the painter between the two layers, so a drag repaints only
  // these elements.
  elements(painter, split.live_begin, split.live_end);
  // The upper layer is made only when some element lies above the live run.
  if (split.live_end < n) {
    KeyHasher above = view;
    above.add(split.above);
    paint_layer(layers, LAYER_ABOVE, r, above.value(), painter,
                [&](Painter& p) { elements(p, split.live_end, n); });
  }
  // Previews of tools under way are drawn last, over every element.
  draw_previews(painter, settings, in);
}

bool CanvasState::input_can_act(const InputFrame& in) const {
  // Every branch of `handle_input` needs one of these; hovering alone only paints.
  return drag_mode != DragMode::Idle || (in.hovered && in.scroll_delta.y != 0.0f) || in.clicked ||
         in.double_clicked || in.secondary_clicked || in.drag_started || in.dragged ||
         in.drag_stopped || in.escape_pressed;
}

void CanvasState::handle_input(const InputFrame& in, FloorAccess floor,
                               const CanvasSettings& settings, drawing::History& history) {
  // The revision and the live state are taken before the tools run, because the tools may write
  // the floor or end the drag.
  const std::optional<std::uint64_t> before = floor.revision();
  const bool was_live = keeps_run_live(drag_mode);
  handle_tools(in, floor, settings, history);
  // Moving writes the selected elements, resizing and rotating the primary one: all in the
  // live run while the primary is a member of the selection. A drag that ended, or a selection
  // that changed, makes the next split anew anyway.
  const std::optional<std::uint64_t> after = floor.revision();
  // The split made at `before` is carried to `after` only on a numbered floor that changed while a
  // live drag stayed live and the primary stayed in the selection. Otherwise the next paint makes
  // a new split.
  if (before && after != before && was_live && keeps_run_live(drag_mode) &&
      (!selected_id || selected_ids.contains(*selected_id)))
    layer_split.carry(*before, *after);
}

void CanvasState::handle_tools(const InputFrame& in, FloorAccess floor,
                               const CanvasSettings& settings, drawing::History& history) {
  // std::clamp passes NaN through, so the finiteness check keeps a NaN scroll or zoom from
  // replacing the zoom.
  if (in.hovered && in.scroll_delta.y != 0.0f) {
    const float z =
        std::clamp(zoom * (1.0f + WHEEL_ZOOM_RATE * in.scroll_delta.y), MIN_ZOOM, MAX_ZOOM);
    if (std::isfinite(z)) {
      zoom = z;
    }
  }
  // A middle-button drag pans with any tool and returns at once, so no tool sees the input of that
  // frame.
  if (in.middle_down && in.dragged) {
    pan = pan + in.drag_delta;
    return;
  }
  // Changing tools mid-drag ends the old drag as its release would, before the new tool reads this
  // frame's input.
  if (drag_mode != DragMode::Idle && settings.tool != drag_tool) {
    end_drag(floor, settings, history);
  }
  switch (settings.tool) {
  case Tool::Select:
    handle_select_tool(in, floor, settings, history);
    break;
  case Tool::Rectangle:
  case Tool::Line:
    handle_drag_tool(in, floor, settings, history);
    break;
  case Tool::Polygon:
    handle_polygon_tool(in, floor, settings, history);
    break;
  case Tool::Bezier:
    handle_bezier_tool(in, floor, settings, history);
    break;
  case Tool::Pan:
    // The Pan tool pans with any drag; it needs no press frame and keeps no drag state.
    if (in.dragged) {
      pan = pan + in.drag_delta;
    }
    break;
  }
}

} // namespace plantora::ui
