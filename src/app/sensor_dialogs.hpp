#pragma once
// The "Add Sensor" and "Configure Home Assistant" windows. Their bodies set requests; the effects
// run after them in the frame (PlantoraApp::apply_add_sensor, PlantoraApp::apply_ha_config).

#include "ui/screen_geometry.hpp"

#include <optional>
#include <string_view>

namespace plantora::app {

class PlantoraApp;

// Begins with "http://" or "https://", exactly as typed.
bool sensor_url_accepted(std::string_view url);

struct DialogRequests {
  bool confirm = false; // "Add Sensor" / "Save"
  bool cancel = false;
  // "Configure HA": where the Configure Home Assistant window opens, beside the Add Sensor one.
  std::optional<ui::Vec2> configure_ha_at;
};

void show_add_sensor_dialog(PlantoraApp& app, DialogRequests& requests);
// `at`: where the window opens this frame, if not where it was last.
void show_ha_config_dialog(PlantoraApp& app, DialogRequests& requests,
                           std::optional<ui::Vec2> at = std::nullopt);

} // namespace plantora::app
