/*
 * Draws the sensor-kind buttons as a grid with a prompt around them. One optional SensorType is
 * the shared state: a click on a button sets it to that kind, or clears it when that kind is
 * already set, and "Cancel" clears it. show_sensor_palette measures every label first, asks
 * palette_columns how many columns fit the remaining width, then places each button at its
 * column's start offset. Each button and line is also recorded through probe_item under a
 * "sensors/" id.
 */
#include "app/sensor_palette.hpp"

#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/theme/fonts.hpp"
#include "ui/theme/theme.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace plantora::app {

namespace {

constexpr ui::Rgba ARMED_TEXT{255, 255, 0, 255};
// Buttons are at least this large and grow to fit their labels.
const ImVec2 MIN_BUTTON{85.0f, 26.0f};
const ImVec2 GRID_SPACING{8.0f, 4.0f};

// The resulting string is both the visible label and the ImGui id of the button, and is the text
// the probe records.
std::string button_text(const preview::SensorTypeInfo& info) {
  return std::string("[") + info.code + "] " + std::string(info.label);
}

// Label plus frame padding on each side, never below MIN_BUTTON; e.g. a 60-wide label with padding
// 4 gives 68, raised to 85.
ImVec2 button_size(const std::string& text) {
  const ImVec2 label = ImGui::CalcTextSize(text.c_str());
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return {std::max(MIN_BUTTON.x, label.x + 2.0f * pad.x),
          std::max(MIN_BUTTON.y, label.y + 2.0f * pad.y)};
}

// A kind with an empty default unit shows "none" in the tooltip.
std::string hover_text(preview::SensorType type) {
  const auto unit = preview::sensor_type_info(type).default_unit;
  return "Click to select, then click on a room\nDefault unit: " +
         std::string(unit.empty() ? "none" : unit);
}

// The widest of the buttons in column `c` of `n`, laid out row by row.
float column_width(std::span<const float> widths, std::size_t n, std::size_t c) {
  float width = 0.0f;
  // Column c holds items c, c+n, c+2n and so on; e.g. n=3, c=1 visits 1, 4, 7. A column with no
  // items stays 0 wide.
  for (std::size_t i = c; i < widths.size(); i += n)
    width = std::max(width, widths[i]);
  return width;
}

} // namespace

// Tries one column per button first and counts down, returning the first count whose column widths
// plus gaps fit. E.g. widths {100,90,100,80}, available 300, spacing 8: four columns need 394,
// three need 306, two need 100+90+8=198, so 2. Empty input, or even two columns too wide, gives 1.
std::size_t palette_columns(std::span<const float> widths, float available, float spacing) {
  for (std::size_t n = widths.size(); n > 1; --n) {
    float total = spacing * static_cast<float>(n - 1);
    for (std::size_t c = 0; c < n; ++c)
      total += column_width(widths, n, c);
    if (total <= available)
      return n;
  }
  return 1;
}

void show_sensor_palette(std::optional<preview::SensorType>& placing, bool dark) {
  const ui::Palette& pal = ui::palette(dark);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, GRID_SPACING);
  // The font is set before measuring, so CalcTextSize in button_size measures the same font the
  // buttons draw in.
  FontScope strong(ui::fonts().strong);
  constexpr std::size_t count = preview::ALL_SENSOR_TYPES.size();
  // All labels and sizes are computed up front because the column count needs every width before
  // any button is placed.
  std::array<std::string, count> texts;
  std::array<ImVec2, count> sizes;
  std::array<float, count> widths;
  for (std::size_t i = 0; i < count; ++i) {
    texts[i] = button_text(preview::sensor_type_info(preview::ALL_SENSOR_TYPES[i]));
    sizes[i] = button_size(texts[i]);
    widths[i] = sizes[i].x;
  }
  // A grid in the panel's width: each column starts after the widest button of the one before.
  const std::size_t n = palette_columns(widths, ImGui::GetContentRegionAvail().x, GRID_SPACING.x);
  // starts[0] stays 0; column widths 100 and 90 with spacing 8 give starts 0 and 108.
  std::array<float, count> starts{};
  for (std::size_t c = 1; c < n; ++c)
    starts[c] = starts[c - 1] + column_width(widths, n, c - 1) + GRID_SPACING.x;
  // Column starts are offsets from this left edge, not from the previous button.
  const float left = ImGui::GetCursorPosX();
  for (std::size_t i = 0; i < count; ++i) {
    const preview::SensorType type = preview::ALL_SENSOR_TYPES[i];
    const auto info = preview::sensor_type_info(type);
    const bool armed = placing == type;
    const std::string& text = texts[i];
    ImGui::PushStyleColor(ImGuiCol_Text,
                          im_vec4(armed ? ARMED_TEXT : pal.noninteractive.fg_stroke.color));
    ImGui::PushStyleColor(ImGuiCol_Button,
                          im_vec4(armed ? pal.selection_bg : pal.inactive.bg_fill));
    // The first button of each row takes a new line by default; the others join the row at their
    // column start, e.g. with n=3 button 4 goes to starts[1].
    if (i % n != 0)
      ImGui::SameLine(left + starts[i % n]);
    const bool clicked = ImGui::Button(text.c_str(), sizes[i]);
    // Colours are popped straight after the button; probe_item and IsItemHovered still refer to
    // it, as no item comes between.
    ImGui::PopStyleColor(2);
    probe_item("sensors/" + std::string(info.key), text, true, armed);
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", hover_text(type).c_str());
    if (clicked)
      placing = armed ? std::nullopt : std::optional(type);
  }
  ImGui::PopStyleVar();
}

void show_sensor_placement(std::optional<preview::SensorType>& placing, bool dark) {
  wrapped_text("Click a sensor, then click on a room:");
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  show_sensor_palette(placing, dark);
  // With nothing armed only the prompt and palette are shown.
  if (!placing)
    return;
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  const std::string selected =
      "Selected: " + std::string(preview::sensor_type_info(*placing).label) +
      " - click on a room to add";
  ImGui::PushStyleColor(ImGuiCol_Text, im_vec4(ARMED_TEXT));
  wrapped_text(selected);
  ImGui::PopStyleColor();
  probe_item("sensors/selected", selected);
  // Clearing here means the next frame's palette draws no button as armed.
  if (ImGui::SmallButton("Cancel"))
    placing.reset();
  probe_item("sensors/Cancel", "Cancel");
}

} // namespace plantora::app
