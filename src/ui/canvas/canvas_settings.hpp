#pragma once
// View and tool settings held by the application and lent to the canvas and the tool bar.

#include "preview/sensor_type.hpp"

#include <cstdint>
#include <optional>

namespace plantora::ui {

enum class Tool : std::uint8_t { Select, Rectangle, Polygon, Line, Bezier, Pan };

struct CanvasSettings {
  float grid_size = 20.0f; // the tool bar keeps it within 5 to 100
  std::optional<preview::SensorType> placing_sensor_type;
  Tool tool = Tool::Select;
  bool show_grid = true;
  bool snap_to_grid = true;
  bool snap_to_elements = true;
};

} // namespace plantora::ui
