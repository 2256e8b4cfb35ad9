#pragma once
// The "Sensors" section of the properties panel: eight buttons arm a sensor kind, and the next
// click on a room (sensor_placement_step.cpp) opens the Add Sensor dialog for it.

#include "preview/sensor_type.hpp"

#include <optional>

namespace plantora::app {

// The section body: prompt, palette and, while a kind is armed, the selection line and "Cancel".
// Returns the width the palette takes, so that the panel can make room for it.
float show_sensor_placement(std::optional<preview::SensorType>& placing, bool dark);

// The eight buttons, two per row in a grid, each as large as its label needs (at least 85 × 26);
// a click arms that kind, or disarms it when it is the armed one. Returns the grid's width.
float show_sensor_palette(std::optional<preview::SensorType>& placing, bool dark);

} // namespace plantora::app
