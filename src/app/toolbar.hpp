#pragma once
// The tool bar under the menu bar: tool buttons and the grid switches.

#include "ui/canvas/canvas_settings.hpp"

#include <array>
#include <string>

namespace plantora::app {

struct ToolInfo {
  ui::Tool tool;
  char key;
  const char* display_name;
};

inline constexpr std::array<ToolInfo, 6> TOOLS = {{
    {ui::Tool::Select, 'V', "Select"},
    {ui::Tool::Rectangle, 'R', "Rectangle"},
    {ui::Tool::Polygon, 'P', "Polygon"},
    {ui::Tool::Line, 'L', "Line"},
    {ui::Tool::Bezier, 'B', "Bezier"},
    {ui::Tool::Pan, 'H', "Pan"},
}};

const char* tool_display_name(ui::Tool tool);

// The button text: icon, line feed, key letter; the letter alone when the icon cannot be drawn.
std::string tool_button_text(ui::Tool tool);

// Keeps the grid step within 5 to 100; a value that is not a number becomes 5.
float clamp_grid_size(float value);

// The bar's height for the current style and fonts.
float toolbar_height();

// Draws the bar at `top`, full width.
void show_toolbar(ui::CanvasSettings& settings, bool dark_mode, float top, float height);

} // namespace plantora::app
