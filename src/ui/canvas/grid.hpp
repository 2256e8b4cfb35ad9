#pragma once
// The grid and the view-box outline.

#include "ui/paint/painter.hpp"

namespace plantora::ui {

// Grid lines every `grid_size` floor units from the floor origin rightwards and downwards within
// `r`, then the view-box outline; nothing when a step is under 5 pixels.
void paint_grid(Painter& painter, const ScreenRect& r, Vec2 origin, float scale, float grid_size,
                float viewbox_width, float viewbox_height);

} // namespace plantora::ui
