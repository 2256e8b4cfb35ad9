#pragma once
// The overview of the floor in the canvas's bottom-left corner.

#include "document/floor.hpp"
#include "ui/input/input_frame.hpp"
#include "ui/paint/painter.hpp"

#include <optional>

namespace plantora::ui {

struct CanvasState;
struct LayerSplit;

struct MinimapGeometry {
  ScreenRect box;      // the square of side `minimap_size`
  Vec2 floor_min;      // top-left corner of the view box's area, centred in the square
  Vec2 floor_size;     // its size
  float scale = 0.0f;  // minimap pixels per floor unit
  bool usable = false; // the scale is finite and positive
};

// The square for a canvas rectangle, 10 pixels in from its bottom-left corner.
ScreenRect minimap_box(const ScreenRect& canvas, float size);
MinimapGeometry minimap_geometry(const ScreenRect& canvas, float size, float viewbox_width,
                                 float viewbox_height);

// Paints the minimap over the canvas and re-centres the view on a click or drag inside it (`in` is
// the minimap area's input). Does nothing before the canvas was shown or with the minimap off.
// `canvas_split` is the canvas's split of this frame when nothing has changed since it was made.
void draw_minimap(Painter& painter, CanvasState& state, const document::Floor& floor,
                  const InputFrame& in, const LayerSplit* canvas_split = nullptr);

} // namespace plantora::ui
