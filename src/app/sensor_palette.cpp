#include "app/sensor_palette.hpp"

#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/theme/fonts.hpp"
#include "ui/theme/theme.hpp"

#include <imgui.h>

#include <string>

namespace plantora::app {

namespace {

constexpr ui::Rgba ARMED_TEXT{255, 255, 0, 255};

std::string hover_text(preview::SensorType type) {
  const auto unit = preview::sensor_type_info(type).default_unit;
  return "Click to select, then click on a room\nDefault unit: " +
         std::string(unit.empty() ? "none" : unit);
}

} // namespace

void show_sensor_palette(std::optional<preview::SensorType>& placing, bool dark) {
  const ui::Palette& pal = ui::palette(dark);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 4.0f));
  FontScope strong(ui::fonts().strong);
  int column = 0;
  for (const preview::SensorType type : preview::ALL_SENSOR_TYPES) {
    const auto info = preview::sensor_type_info(type);
    const bool armed = placing == type;
    const std::string text = std::string("[") + info.code + "] " + std::string(info.label);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          im_vec4(armed ? ARMED_TEXT : pal.noninteractive.fg_stroke.color));
    ImGui::PushStyleColor(ImGuiCol_Button,
                          im_vec4(armed ? pal.selection_bg : pal.inactive.bg_fill));
    if (column == 1)
      ImGui::SameLine();
    const bool clicked = ImGui::Button(text.c_str(), ImVec2(85.0f, 26.0f));
    ImGui::PopStyleColor(2);
    probe_item("sensors/" + std::string(info.key), text, true, armed);
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", hover_text(type).c_str());
    if (clicked)
      placing = armed ? std::nullopt : std::optional(type);
    column = 1 - column;
  }
  ImGui::PopStyleVar();
}

void show_sensor_placement(std::optional<preview::SensorType>& placing, bool dark) {
  ImGui::TextUnformatted("Click a sensor, then click on a room:");
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  show_sensor_palette(placing, dark);
  if (!placing)
    return;
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  const std::string selected =
      "Selected: " + std::string(preview::sensor_type_info(*placing).label) +
      " - click on a room to add";
  ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(ARMED_TEXT));
  ImGui::TextUnformatted(selected.c_str());
  ImGui::PopStyleColor();
  probe_item("sensors/selected", selected);
  if (ImGui::SmallButton("Cancel"))
    placing.reset();
  probe_item("sensors/Cancel", "Cancel");
}

} // namespace plantora::app
