#pragma once
// The "Sensors" section of the properties panel: eight buttons arm a sensor kind, and the next
// click on a room (sensor_placement_step.cpp) opens the Add Sensor dialog for it.

#include "preview/sensor_type.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace plantora::app {

// The section body: prompt, palette and, while a kind is armed, the selection line and "Cancel".
void show_sensor_placement(std::optional<preview::SensorType>& placing, bool dark);

// The eight buttons in a grid of as many columns as fit the width left, each button as large as
// its label needs (at least 85 × 26); a click arms that kind, or disarms it when it is the armed
// one.
void show_sensor_palette(std::optional<preview::SensorType>& placing, bool dark);

// How many columns of buttons `widths` wide, in their order row by row, fit into `available`
// with `spacing` between columns, each column as wide as its widest button; at least one.
std::size_t palette_columns(std::span<const float> widths, float available, float spacing);

} // namespace plantora::app
