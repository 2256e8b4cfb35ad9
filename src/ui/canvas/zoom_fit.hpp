#pragma once
// Zoom to Fit and Zoom to Selection, run by the application after the frame's canvas.

#include "document/floor.hpp"

namespace plantora::ui {

struct CanvasState;

// Fits all visible elements (with a margin) into the last frame's canvas and centres them; an
// empty floor resets the view. Does nothing before the canvas was first shown.
void zoom_to_fit(CanvasState& state, const document::Floor& floor);
// The same for the visible selected elements; nothing when none is selected or visible.
void zoom_to_selection(CanvasState& state, const document::Floor& floor);

} // namespace plantora::ui
