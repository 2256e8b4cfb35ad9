/*
 * Builds the status bar's text fields from app state and draws them in one fixed full-width
 * window, with vertical separators between them. The timed status message is judged against a
 * clock reading: shown while younger than MESSAGE_LIFETIME, and expired exactly when that test
 * fails, except that both keep a message stamped later than now. Each field is recorded for
 * probes, the message under its own id.
 */
#include "app/status_bar.hpp"

#include "app/menu_model.hpp"
#include "app/plantora_app.hpp"
#include "app/toolbar.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/theme/theme.hpp"

#include <charconv>
#include <chrono>

namespace plantora::app {

namespace {
constexpr auto MESSAGE_LIFETIME = std::chrono::seconds(5);
}

// A path whose filename part is empty, such as one ending in a separator, shows as "Unknown".
std::string file_field(const std::optional<std::filesystem::path>& current_file, bool unsaved) {
  const std::string mark = unsaved ? " *" : "";
  if (!current_file)
    return "Unsaved" + mark;
  const auto name = current_file->filename();
  return (name.empty() ? "Unknown" : path_text(name)) + mark;
}

std::string zoom_field(float zoom) {
  char buf[64];
  const double percent = static_cast<double>(zoom) * 100.0;
  // Fixed format with precision 0 rounds to a whole percent, e.g. 0.333 gives "33"; to_chars
  // writes no terminator, so res.ptr marks the end.
  const auto res = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 0);
  return "Zoom: " + std::string(buf, res.ptr) + "%";
}

bool status_message_shown(const StatusMessage& status, util::Instant now) {
  if (!status)
    return false;
  // A message stamped after now stays shown instead of getting a negative age.
  if (now < status->second)
    return true;
  // The cast truncates, so an age of 4.9 s counts as 4 and is shown, while 5.0 s is not.
  return std::chrono::duration_cast<std::chrono::seconds>(now - status->second) < MESSAGE_LIFETIME;
}

bool status_message_expired(const StatusMessage& status, util::Instant now) {
  return status && now >= status->second && now - status->second >= MESSAGE_LIFETIME;
}

std::vector<std::string> status_bar_fields(const PlantoraApp& app, util::Instant now) {
  const auto& floor = app.project.current_floor();
  std::vector<std::string> fields = {
      file_field(app.current_file, app.unsaved_changes.any()),
      "Floor: " + floor.name,
      "Elements: " + std::to_string(floor.elements.size()),
      std::string("Tool: ") + tool_display_name(app.canvas_settings.tool),
      app.canvas.selected_id ? "Selected: " + *app.canvas.selected_id : "No selection",
      zoom_field(app.canvas.zoom),
  };
  // Appended after the fixed fields so the status message, when present, stays last.
  if (app.canvas.background_loading)
    fields.push_back("Loading background...");
  if (status_message_shown(app.status, now))
    fields.push_back(app.status->first);
  return fields;
}

// One framed row plus window padding above and below.
float status_bar_height() {
  return ImGui::GetFrameHeight() + ImGui::GetStyle().WindowPadding.y * 2;
}

void show_status_bar(const PlantoraApp& app, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, top));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, height));
  if (begin_panel("##status_bar", FIXED_PANEL_FLAGS)) {
    const auto fields = status_bar_fields(app, app.clock().now());
    const bool with_message = status_message_shown(app.status, app.clock().now());
    ImGui::AlignTextToFramePadding();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0)
        vertical_separator();
      // Only the last field gets the message colour, matching status_bar_fields appending the
      // message last.
      const bool message = with_message && i + 1 == fields.size();
      if (message)
        ImGui::PushStyleColor(ImGuiCol_Text,
                              im_vec4(ui::theme_colors(app.dark_mode).status_message));
      ImGui::TextUnformatted(fields[i].c_str());
      if (message)
        ImGui::PopStyleColor();
      probe_item(message ? "status/message" : "status/field", fields[i]);
    }
  }
  ImGui::End();
}

} // namespace plantora::app
