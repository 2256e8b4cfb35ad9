#pragma once
// The canvas as the application places it: the whole remaining region of the current ImGui window.

#include "document/project.hpp"
#include "drawing/history.hpp"
#include "ui/canvas/canvas_settings.hpp"
#include "ui/canvas/canvas_state.hpp"
#include "ui/canvas/zoom_fit.hpp"

namespace plantora::ui {

// Shows the project's current floor over the available content region of the current window,
// edits it with the frame's pointer and keyboard input, and draws the minimap on top.
void show_canvas_panel(document::Project& project, CanvasState& state,
                       const CanvasSettings& settings, drawing::History& history);

} // namespace plantora::ui
