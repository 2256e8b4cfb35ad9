#pragma once
// The "Add Sensor" and "Configure Home Assistant" windows. Their bodies set requests; the effects
// run after them in the frame (PlantoraApp::apply_add_sensor, PlantoraApp::apply_ha_config).

#include <string_view>

namespace plantora::app {

class PlantoraApp;

// Begins with "http://" or "https://", exactly as typed.
bool sensor_url_accepted(std::string_view url);

struct DialogRequests {
  bool confirm = false; // "Add Sensor" / "Save"
  bool cancel = false;
};

void show_add_sensor_dialog(PlantoraApp& app, DialogRequests& requests);
void show_ha_config_dialog(PlantoraApp& app, DialogRequests& requests);

} // namespace plantora::app
