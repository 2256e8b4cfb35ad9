/*
 * Lays out and paints the minimap: a square in the canvas's bottom-left corner holding the floor's
 * view box scaled to fit, the elements in simple form, the canvas's current viewport and a
 * caption. Elements before and after the live run go through retained layers. Their keys join the
 * canvas split's keys with the minimap's geometry, and the live run is painted every frame between
 * them, so painting order holds. A click or drag inside the minimap pans the canvas so the floor
 * point under the pointer moves to the canvas centre.
 */
#include "ui/canvas/minimap.hpp"

#include "drawing/triangulate.hpp"
#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/layer_split.hpp"

#include <cmath>
#include <vector>

namespace plantora::ui {
namespace {

constexpr float INSET = 10.0f;
constexpr float BOX_ROUNDING = 4.0f;
constexpr float CAPTION_SIZE = 9.0f;
// The plate under the caption, large enough for "Minimap" at its size: the view outline passes
// beneath it rather than through the letters.
constexpr Vec2 CAPTION_PLATE{42.0f, 13.0f};

} // namespace

ScreenRect minimap_box(const ScreenRect& canvas, float size) {
  // Screen y grows downward, so the square's bottom edge sits INSET pixels above the canvas's
  // bottom edge.
  return {{canvas.min.x + INSET, canvas.max.y - INSET - size},
          {canvas.min.x + INSET + size, canvas.max.y - INSET}};
}

MinimapGeometry minimap_geometry(const ScreenRect& canvas, float size, float vw, float vh) {
  MinimapGeometry g;
  g.box = minimap_box(canvas, size);
  const float aspect = vw / vh;
  // The longer side of the view box fills the square and the other side shrinks by the aspect.
  // Example: vw 200 and vh 100 give aspect 2 and floor_size (size, size / 2), leaving size / 4 of
  // margin above and below.
  g.floor_size = aspect > 1.0f ? Vec2{size, size / aspect} : Vec2{size * aspect, size};
  g.floor_min = {g.box.min.x + (size - g.floor_size.x) / 2.0f,
                 g.box.min.y + (size - g.floor_size.y) / 2.0f};
  g.scale = g.floor_size.x / vw;
  // A degenerate view box gives an unusable scale. Example: vw = 0 gives floor_size.x = 0 and
  // scale 0 / 0, which is NaN.
  g.usable = std::isfinite(g.scale) && g.scale > 0.0f && std::isfinite(g.floor_min.x) &&
             std::isfinite(g.floor_min.y);
  return g;
}

void draw_minimap(Painter& painter, CanvasState& state, const document::Floor& floor,
                  const InputFrame& in, const LayerSplit* canvas_split) {
  if (!state.canvas_rect || !state.show_minimap) {
    return;
  }
  const ScreenRect r = *state.canvas_rect;
  const float vw = floor.viewbox_width;
  const float vh = floor.viewbox_height;
  const MinimapGeometry g = minimap_geometry(r, state.minimap_size, vw, vh);
  const float m = g.scale;
  auto map = [&](drawing::Point2 p) {
    return Vec2{g.floor_min.x + p.x * m, g.floor_min.y + p.y * m};
  };

  LayerSplit own_split;
  // Without the canvas's split, one is made afresh from the same state and floor, so the live run
  // and the keys follow the canvas's rules.
  if (canvas_split == nullptr)
    split_layers(state, floor, own_split);
  const LayerSplit& split = canvas_split != nullptr ? *canvas_split : own_split;
  const std::size_t n = split.visible.size();
  std::vector<Vec2> pts;
  std::vector<float> xy;
  std::vector<std::uint32_t> triangles;
  // pts, xy and triangles are reused across elements to save allocations. Only rectangles,
  // polygons and lines produce any drawing here.
  auto elements = [&](Painter& p, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const drawing::Element* e = split.visible[i];
      const bool selected = !split.selected.empty() && split.selected[i];
      const Rgba fill = selected ? colors::MINIMAP_SELECTED_FILL : colors::MINIMAP_ELEMENT_FILL;
      const Rgba stroke =
          selected ? colors::MINIMAP_SELECTED_STROKE : colors::MINIMAP_ELEMENT_STROKE;
      if (const auto* rect = std::get_if<drawing::Rect>(&e->shape.kind)) {
        const ScreenRect box{map({rect->x, rect->y}),
                             map({rect->x + rect->width, rect->y + rect->height})};
        p.rect_filled(box, 0.0f, fill);
        p.rect_stroke(box, 0.0f, 0.5f, stroke);
      } else if (const auto* poly = std::get_if<drawing::Polygon>(&e->shape.kind)) {
        // Two points or fewer cannot form a triangle, so such a polygon is skipped.
        if (poly->points.size() <= 2) {
          continue;
        }
        pts.clear();
        xy.clear();
        for (drawing::Point2 q : poly->points) {
          pts.push_back(map(q));
          xy.insert(xy.end(), {pts.back().x, pts.back().y});
        }
        drawing::triangulate(xy, triangles);
        p.triangles_filled(pts, triangles, fill);
        // The first point is appended again so that the outline closes even though the polyline is
        // drawn open.
        pts.push_back(pts.front());
        p.polyline(pts, false, 0.5f, stroke);
      } else if (const auto* line = std::get_if<drawing::Line>(&e->shape.kind)) {
        p.line(map(line->start), map(line->end), 1.0f, stroke);
      }
    }
  };
  // The view key covers every geometry value both layers depend on, so moving or resizing the
  // canvas or the minimap repaints them.
  KeyHasher view;
  view.add(g.box.min);
  view.add(g.box.max);
  view.add(g.floor_min);
  view.add(g.floor_size);
  view.add(g.scale);
  view.add(static_cast<std::uint64_t>(g.usable));

  // Copying view lets the below and above keys share the geometry part and differ only by their
  // split key.
  KeyHasher below = view;
  below.add(split.below);
  paint_layer(state.layers, LAYER_MINIMAP_BELOW, g.box, below.value(), painter, [&](Painter& p) {
    p.rect_filled(g.box, BOX_ROUNDING, colors::MINIMAP_BOX_FILL);
    p.rect_stroke(g.box, BOX_ROUNDING, 1.0f, colors::MINIMAP_BOX_OUTLINE);
    if (g.usable) {
      p.rect_stroke({g.floor_min, g.floor_min + g.floor_size}, 0.0f, 1.0f,
                    colors::MINIMAP_FLOOR_OUTLINE);
      elements(p, 0, split.live_begin);
    }
  });
  if (g.usable) {
    elements(painter, split.live_begin, split.live_end);
    // The above layer is painted only when some elements follow the live run.
    if (split.live_end < n) {
      KeyHasher above = view;
      above.add(split.above);
      paint_layer(state.layers, LAYER_MINIMAP_ABOVE, g.box, above.value(), painter,
                  [&](Painter& p) { elements(p, split.live_end, n); });
    }
    if (state.view_usable()) {
      // The canvas's top-left corner and size are mapped back to floor units through origin and
      // scale, then into the minimap through m.
      const drawing::Point2 seen{(r.min.x - state.origin.x) / state.scale,
                                 (r.min.y - state.origin.y) / state.scale};
      const Vec2 corner = map(seen);
      const Vec2 extent{r.width() / state.scale * m, r.height() / state.scale * m};
      painter.rect_filled({corner, corner + extent}, 0.0f, colors::MINIMAP_VIEWPORT_FILL);
      painter.rect_stroke({corner, corner + extent}, 0.0f, 2.0f, colors::MINIMAP_VIEWPORT_STROKE);

      if ((in.clicked || in.dragged) && in.interact_pos) {
        // The floor point under the pointer goes to the centre of the canvas.
        const Vec2 q = *in.interact_pos;
        const drawing::Point2 f{(q.x - g.floor_min.x) / m, (q.y - g.floor_min.y) / m};
        // The origin r.center() - f * scale would put f at the canvas centre. The pan is that
        // origin measured from the corner where a view box of vw by vh at this scale sits centred.
        // Example: a canvas 800 wide at x 0, vw 400, scale 1 and f.x 100 give a target of 300, a
        // base of 200 and pan.x 100.
        const Vec2 centred{
            r.center().x - f.x * state.scale - (r.min.x + (r.width() - vw * state.scale) * 0.5f),
            r.center().y - f.y * state.scale - (r.min.y + (r.height() - vh * state.scale) * 0.5f)};
        // A zero scale or an unusable point gives non-finite values, and the pan is then left as
        // it was.
        if (std::isfinite(centred.x) && std::isfinite(centred.y)) {
          state.pan = centred;
        }
      }
    }
  }
  // Whole pixels keep the small letters sharp.
  const Vec2 caption{std::round(g.box.min.x + 4.0f), std::round(g.box.min.y + 2.0f)};
  // The plate starts 3 pixels left of and 1 pixel above the caption's top-left corner.
  painter.rect_filled({{caption.x - 3.0f, caption.y - 1.0f}, caption + CAPTION_PLATE}, BOX_ROUNDING,
                      colors::MINIMAP_CAPTION_PLATE);
  painter.text(caption, CAPTION_SIZE, colors::MINIMAP_CAPTION, "Minimap");
}

} // namespace plantora::ui
