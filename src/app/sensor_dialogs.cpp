/*
 * Draws the Add Sensor and Configure Home Assistant dialogs and applies what the user asks of
 * them. The dialog functions bind their fields directly to the app's `sensor_*` and `ha_*` members
 * and only record clicks in a `DialogRequests`. `show_sensor_dialogs` passes those clicks to
 * `apply_add_sensor` and `apply_ha_config`, which write the project, resync the JSON editor, set
 * the status and close the dialog. The Add Sensor dialog can open the Home Assistant dialog beside
 * itself, handing it a position within the same frame. The connection test runs to its end inside
 * the button's frame, through the app's TCP connector.
 */
#include "app/sensor_dialogs.hpp"

#include "app/plantora_app.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "app/window_fit.hpp"
#include "preview/sensor_placement.hpp"
#include "ui/theme/fonts.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <string>

namespace plantora::app {

namespace {

// Colours of the test outcome and of the URL error line.
constexpr ui::Rgba RED{255, 0, 0, 255};
constexpr ui::Rgba GREEN{0, 255, 0, 255};
constexpr float ADD_SENSOR_WIDTH = 350.0f;
constexpr float HA_CONFIG_WIDTH = 400.0f;
// NoResize stops the user from resizing; AlwaysAutoResize still fits the window to its contents,
// within the constraints set below.
constexpr ImGuiWindowFlags DIALOG_FLAGS =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;

// The dialogs keep their width and take the height of their contents; long lines wrap.
void fix_next_dialog_width(float width) {
  // Equal minimum and maximum widths pin the width; a height range from 0 to unbounded lets the
  // auto-resize change only the height.
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
}

// True only when the project config holds a Home Assistant entry and that entry reports itself
// configured.
bool home_assistant_configured(const PlantoraApp& app) {
  const auto& ha = app.project.config().home_assistant;
  return ha && ha->is_configured();
}

// Entity mode needs both the checkbox and a configured Home Assistant. With the checkbox left on
// after the configuration was cleared, the dialog shows the URL field again and `apply_add_sensor`
// stores a URL.
bool entity_mode(const PlantoraApp& app) {
  return app.sensor_use_ha && home_assistant_configured(app);
}

// Prefers the name of the current floor's element whose id matches, then the raw id, then
// "Unknown" when no room is set. The index check keeps `current_floor()` from being called when
// `selected_floor_index` is out of range.
std::string room_label(const PlantoraApp& app) {
  if (!app.sensor_room_id)
    return "Unknown";
  if (app.project.selected_floor_index < app.project.floors().size())
    for (const drawing::Element& e : app.project.current_floor().elements)
      if (e.id == *app.sensor_room_id)
        return e.name;
  return *app.sensor_room_id;
}

void colored_label(const char* id, ui::Rgba color, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(color));
  wrapped_text(text);
  ImGui::PopStyleColor();
  probe_item(id, text);
}

void weak_label(const char* text) {
  ImGui::TextDisabled("%s", text);
}

// A disabled button is still drawn and probed, and it never reports a click.
bool button(const char* id, const char* label, bool enabled, ImVec2 size = {}) {
  if (!enabled)
    ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(label, size);
  if (!enabled)
    ImGui::EndDisabled();
  probe_item(id, label, enabled);
  return clicked && enabled;
}

// A single-line field with a label before it in the same row.
void labelled_field(const char* label, const char* id, const char* hint, std::string& text,
                    float width, ImGuiInputTextFlags flags = 0) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(width);
  // The "##" prefix hides the label while keeping the id unique in the window; the hint shows only
  // while the text is empty.
  ImGui::InputTextWithHint((std::string("##") + id).c_str(), hint, &text, flags);
  probe_item(id, text);
}

// The connection-test row: the button and the last outcome.
void test_sensor_connection(PlantoraApp& app, bool accepted) {
  const char* label = app.sensor_test_running ? "Testing..." : "Test Connection";
  // Testing needs an accepted URL and no test under way.
  if (button("add_sensor/test", label, accepted && !app.sensor_test_running))
    app.run_sensor_connection_test();
  if (app.sensor_test_result) {
    ImGui::SameLine();
    colored_label("add_sensor/test_result", app.sensor_test_result->success ? GREEN : RED,
                  app.sensor_test_result->text);
  }
}

// Where a window `width` wide opens beside the current one, both inside the program's window;
// the current one moves left when that is needed.
ui::Vec2 beside_this_window(float width) {
  // The rectangles passed to `side_by_side` are the current window and the main viewport's work
  // area, both in screen coordinates.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const SideBySide place =
      side_by_side({{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}}, width,
                   {{vp->WorkPos.x, vp->WorkPos.y},
                    {vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y}});
  // Only when `side_by_side` puts the current window at another x is it moved; the new window
  // opens at the current window's top.
  if (place.anchor_x != pos.x)
    ImGui::SetWindowPos(ImVec2(place.anchor_x, pos.y));
  return {place.x, pos.y};
}

// A multi-line field; ImGui has no hint for these, so it is drawn over the empty field.
void headers_field(std::string& text) {
  // The cursor is taken before the field is drawn, so the placeholder lands at the field's
  // top-left corner plus the frame padding.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::InputTextMultiline("##headers", &text, ImVec2(ImGui::GetContentRegionAvail().x, 60.0f));
  probe_item("add_sensor/headers", text);
  // The placeholder appears only while the field is empty and not being edited, so it never covers
  // typed text.
  if (text.empty() && !ImGui::IsItemActive()) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::GetWindowDrawList()->AddText(
        ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y),
        ImGui::GetColorU32(ImGuiCol_TextDisabled),
        "Authorization: Bearer token\nContent-Type: application/json");
  }
}

} // namespace

bool sensor_url_accepted(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

void show_add_sensor_dialog(PlantoraApp& app, DialogRequests& requests) {
  fix_next_dialog_width(ADD_SENSOR_WIDTH);
  // ImGui needs `End` even when `Begin` returns false, for example when the window is collapsed or
  // clipped.
  if (!ImGui::Begin("Add Sensor", nullptr, DIALOG_FLAGS)) {
    ImGui::End();
    return;
  }
  probe_item("add_sensor/window");
  // Without a sensor type the heading says "Sensor".
  const char* kind =
      app.add_sensor_type ? preview::sensor_type_info(*app.add_sensor_type).label.data() : "Sensor";
  const std::string heading = "Adding " + std::string(kind) + " sensor to: " + room_label(app);
  wrapped_text(heading);
  probe_item("add_sensor/heading", heading);
  ImGui::Dummy(ImVec2(0.0f, 10.0f));

  // Only a Custom sensor lets the user type its key; for the other types `apply_add_sensor` takes
  // the key from `sensor_type_info`.
  if (app.add_sensor_type == preview::SensorType::Custom) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Sensor Name:");
    ImGui::SameLine();
    ImGui::InputText("##sensor_name", &app.sensor_type_key);
    probe_item("add_sensor/name", app.sensor_type_key);
  }
  if (home_assistant_configured(app)) {
    ImGui::Checkbox("Use Home Assistant Entity", &app.sensor_use_ha);
    probe_item("add_sensor/use_ha", "Use Home Assistant Entity", true, app.sensor_use_ha);
    ImGui::SameLine();
    // The inputs are filled from the stored configuration before the dialog opens.
    // `configure_ha_at` lets the Home Assistant dialog be placed this same frame.
    if (ImGui::SmallButton("Configure HA")) {
      app.ha_url_input = app.project.config().home_assistant->url;
      app.ha_token_input = app.project.config().home_assistant->token;
      app.ha_config_dialog_open = true;
      requests.configure_ha_at = beside_this_window(HA_CONFIG_WIDTH);
    }
    probe_item("add_sensor/configure_ha", "Configure HA");
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
  }

  const bool entities = entity_mode(app);
  // Computed once and shared by the error line, the test button and the Add button.
  const bool accepted = sensor_url_accepted(app.sensor_url_input);
  if (entities) {
    labelled_field("Entity ID:", "add_sensor/entity", "sensor.kitchen_temperature",
                   app.sensor_entity_input, 250.0f);
    weak_label("e.g., sensor.living_room_temperature");
  } else {
    labelled_field("URL:", "add_sensor/url", "http://sensor.local/api/temperature",
                   app.sensor_url_input, 250.0f);
    // The error appears only once something has been typed.
    if (!app.sensor_url_input.empty() && !accepted)
      colored_label("add_sensor/url_error", RED, "URL must start with http:// or https://");
  }
  // The unit is asked for in both modes.
  labelled_field("Unit:", "add_sensor/unit", "C", app.sensor_unit_input, 60.0f);
  if (entities) {
    ImGui::SameLine();
    weak_label("(leave empty to use HA unit)");
  }
  ImGui::Dummy(ImVec2(0.0f, 5.0f));
  if (!entities) {
    const bool open = ImGui::CollapsingHeader("HTTP Headers (optional)");
    probe_item("add_sensor/headers_section", "HTTP Headers (optional)");
    if (open) {
      ImGui::TextUnformatted("One header per line (Key: Value):");
      headers_field(app.sensor_headers_input);
    }
  }
  ImGui::Dummy(ImVec2(0.0f, 5.0f));
  if (!entities)
    test_sensor_connection(app, accepted);
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  // For example, entity mode with "sensor.x" typed enables Add whatever the URL field holds.
  const bool can_add = entities ? !app.sensor_entity_input.empty() : accepted;
  if (button("add_sensor/add", "Add Sensor", can_add))
    requests.confirm = true;
  ImGui::SameLine();
  if (button("add_sensor/cancel", "Cancel", true))
    requests.cancel = true;
  ImGui::End();
}

void show_ha_config_dialog(PlantoraApp& app, DialogRequests& requests, std::optional<ui::Vec2> at) {
  fix_next_dialog_width(HA_CONFIG_WIDTH);
  // A position is given only in the frame of the Configure HA click; in other frames ImGui keeps
  // the window where it is.
  if (at)
    ImGui::SetNextWindowPos(ImVec2(at->x, at->y));
  if (!ImGui::Begin("Configure Home Assistant", nullptr, DIALOG_FLAGS)) {
    ImGui::End();
    return;
  }
  probe_item("ha/window");
  {
    FontScope heading(ui::fonts().heading);
    ImGui::TextUnformatted("Home Assistant Connection");
  }
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  wrapped_text("Connect to Home Assistant to use entity IDs for sensors instead of direct URLs.");
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  labelled_field("URL:", "ha/url", "http://homeassistant.local:8123", app.ha_url_input, 300.0f);
  weak_label("Base URL of your Home Assistant instance");
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  // The probe records the field's length only: the token is never shown in the clear.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Token:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(300.0f);
  ImGui::InputTextWithHint("##ha_token", "Long-lived access token", &app.ha_token_input,
                           ImGuiInputTextFlags_Password);
  probe_item("ha/token", std::to_string(app.ha_token_input.size()));
  weak_label("Get this from your HA profile page");
  ImGui::Dummy(ImVec2(0.0f, 15.0f));
  if (ImGui::CollapsingHeader("How to get an access token")) {
    ImGui::TextUnformatted("1. Open Home Assistant in your browser");
    ImGui::TextUnformatted("2. Click your profile name (bottom left)");
    ImGui::TextUnformatted("3. Scroll to 'Long-Lived Access Tokens'");
    ImGui::TextUnformatted("4. Click 'Create Token' and copy the result");
  }
  ImGui::Dummy(ImVec2(0.0f, 15.0f));
  // Save needs a URL; a token alone cannot be saved.
  if (button("ha/save", "Save", !app.ha_url_input.empty()))
    requests.confirm = true;
  ImGui::SameLine();
  if (button("ha/cancel", "Cancel", true))
    requests.cancel = true;
  ImGui::SameLine();
  // Clearing both inputs and confirming makes `apply_ha_config` see two empty inputs and remove
  // the configuration.
  if (button("ha/clear", "Clear Config", true)) {
    app.ha_url_input.clear();
    app.ha_token_input.clear();
    requests.confirm = true;
  }
  ImGui::End();
}

// Add Sensor is shown first so that its Configure HA click opens the Home Assistant dialog in the
// same frame, at the position it computed; `ha_at` stays empty in every other frame.
void PlantoraApp::show_sensor_dialogs() {
  std::optional<ui::Vec2> ha_at;
  if (add_sensor_dialog_open) {
    DialogRequests requests;
    show_add_sensor_dialog(*this, requests);
    ha_at = requests.configure_ha_at;
    // Runs every frame; with neither flag set it changes nothing.
    apply_add_sensor(requests.confirm, requests.cancel);
  }
  if (ha_config_dialog_open) {
    DialogRequests requests;
    show_ha_config_dialog(*this, requests, ha_at);
    apply_ha_config(requests.confirm, requests.cancel);
  }
}

void PlantoraApp::apply_add_sensor(bool add_requested, bool cancel_requested) {
  if (add_requested) {
    // A missing type or room closes the dialog without storing anything, and the inputs keep their
    // text.
    if (!add_sensor_type || !sensor_room_id) {
      add_sensor_dialog_open = false;
      return;
    }
    // A Custom sensor takes the typed name as its key, which may be empty; the other types take
    // their fixed key.
    const std::string key = *add_sensor_type == preview::SensorType::Custom
                                ? sensor_type_key
                                : std::string(preview::sensor_type_info(*add_sensor_type).key);
    document::SensorConfig sensor;
    // Headers are parsed from whatever the headers text holds, in entity mode as well, where that
    // field is hidden.
    sensor.headers = preview::parse_header_lines(sensor_headers_input);
    sensor.unit = sensor_unit_input;
    if (entity_mode(*this))
      sensor.entity_id = sensor_entity_input;
    else
      sensor.url = sensor_url_input;
    preview::store_sensor(project, *sensor_room_id, key, std::move(sensor));
    // Resynced so the JSON editor's text shows the new sensor.
    json_editor.sync_from_project(project);
    set_status("Added " + key + " sensor to room");
    // Type, room, checkbox and entity are reset. The URL, unit, headers and last test outcome stay
    // for the next sensor.
    add_sensor_type.reset();
    sensor_room_id.reset();
    sensor_use_ha = false;
    sensor_entity_input.clear();
    add_sensor_dialog_open = false;
    return;
  }
  // Cancel closes and forgets type and room only; every typed field keeps its text.
  if (cancel_requested) {
    add_sensor_dialog_open = false;
    add_sensor_type.reset();
    sensor_room_id.reset();
  }
}

void PlantoraApp::apply_ha_config(bool save_requested, bool cancel_requested) {
  if (save_requested) {
    // Two empty inputs remove the configuration, which is the path the Clear Config button takes.
    if (ha_url_input.empty() && ha_token_input.empty()) {
      project.config_mut().home_assistant.reset();
      set_status("Home Assistant configuration cleared");
    } else {
      // Otherwise both inputs are stored as typed, and the token may be empty.
      project.config_mut().home_assistant =
          document::HomeAssistantConfig{ha_url_input, ha_token_input};
      set_status("Home Assistant configuration saved");
    }
    json_editor.sync_from_project(project);
    ha_config_dialog_open = false;
    return;
  }
  if (cancel_requested)
    ha_config_dialog_open = false;
}

// Prefills from the stored configuration, or empties both fields when there is none.
void PlantoraApp::open_ha_config_dialog() {
  if (const auto& ha = project.config().home_assistant) {
    ha_url_input = ha->url;
    ha_token_input = ha->token;
  } else {
    ha_url_input.clear();
    ha_token_input.clear();
  }
  ha_config_dialog_open = true;
}

// The running flag is set and cleared within this call, and every path leaves a result.
void PlantoraApp::run_sensor_connection_test() {
  sensor_test_running = true;
  sensor_test_result.reset();
  // The test reads copies of the URL and headers inputs.
  const std::string url = sensor_url_input;
  const std::string headers = sensor_headers_input;
  if (tcp_connector_)
    sensor_test_result = preview::run_connection_test(url, headers, *tcp_connector_,
                                                      preview::ConnectionTestLimits{});
  else
    sensor_test_result = preview::ConnectionTestOutcome{false, "Connection failed: no network"};
  sensor_test_running = false;
}

} // namespace plantora::app
