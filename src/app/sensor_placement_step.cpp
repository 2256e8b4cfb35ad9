// The placement step of the frame: with a sensor kind armed, a click on a room opens the Add
// Sensor dialog for it and is taken away from the canvas.

#include "app/plantora_app.hpp"
#include "preview/sensor_placement.hpp"

#include <imgui.h>

#include <cfloat>

namespace plantora::app {

namespace {

// What a completed primary click looks like to the toolkit: released this frame, not a drag.
bool primary_click_completed() {
  const ImGuiIO& io = ImGui::GetIO();
  return io.MouseReleased[ImGuiMouseButton_Left] &&
         io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <
             io.MouseDragThreshold * io.MouseDragThreshold;
}

// Nothing later in the frame sees the pointer: no position, no button, no events.
void consume_pointer_input() {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDelta = ImVec2(0.0f, 0.0f);
  io.MouseWheel = 0.0f;
  io.MouseWheelH = 0.0f;
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b) {
    io.MouseDown[b] = false;
    io.MouseClicked[b] = false;
    io.MouseReleased[b] = false;
    io.MouseDoubleClicked[b] = false;
  }
}

} // namespace

void PlantoraApp::handle_sensor_placement() {
  const auto kind = canvas_settings.placing_sensor_type;
  if (!kind || !primary_click_completed() || !ImGui::IsMousePosValid() || !canvas.canvas_rect)
    return;
  if (project.selected_floor_index >= project.floors().size())
    return;
  const ImVec2 pos = ImGui::GetIO().MousePos;
  const ui::ScreenRect& r = *canvas.canvas_rect;
  if (pos.x < r.min.x || pos.x > r.max.x || pos.y < r.min.y || pos.y > r.max.y)
    return;
  const drawing::Point2 point{(pos.x - canvas.origin.x) / canvas.scale,
                              (pos.y - canvas.origin.y) / canvas.scale};
  const drawing::Element* room = preview::sensor_room_at(project.current_floor(), point);
  if (!room)
    return; // the kind stays armed and the click goes on to the canvas
  const auto info = preview::sensor_type_info(*kind);
  add_sensor_type = kind;
  sensor_room_id = room->id;
  sensor_url_input.clear();
  sensor_unit_input = std::string(info.default_unit);
  sensor_type_key = std::string(info.key);
  sensor_headers_input.clear();
  add_sensor_dialog_open = true;
  canvas_settings.placing_sensor_type.reset();
  consume_pointer_input();
}

} // namespace plantora::app
