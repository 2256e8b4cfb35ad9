#pragma once
// The properties panel on the left: floors, the selected element's editors, sensors, preview.

namespace plantora::app {

class PlantoraApp;

// Stroke widths stay within 0 to 10; a value that is not a number becomes 0.
float clamp_stroke_width(float value);

// Draws the panel as a window at the left edge; returns its width after the user's drag.
float show_properties_panel(PlantoraApp& app, float top, float height, float max_width);

} // namespace plantora::app
