/*
 * Draws the tool bar: a row of tool buttons built from TOOLS, then Grid and Snap checkboxes and a
 * grid-step drag field, all writing straight into the CanvasSettings passed in. Tool buttons are
 * invisible ImGui buttons whose rectangles and hover and press state are captured in a first pass
 * and painted by hand in a second, so a click already shows in its own frame. toolbar_height uses
 * the same font size and minimum as the buttons, sized for a two-line label.
 */
#include "app/toolbar.hpp"

#include "app/ui_probe.hpp"
#include "app/widgets.hpp"
#include "ui/theme/fonts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace plantora::app {

namespace {
// Shared by show_tool_buttons and toolbar_height, so the bar's height follows the button text.
constexpr float TOOL_TEXT_SIZE = 14.0f;
constexpr float MIN_BUTTON = 36.0f;
// What the first pass learns about one button, kept for painting in the second.
struct ToolButton {
  ImVec2 min, max;
  bool hovered = false;
  bool held = false;
};

// Interaction first, painting after: a click shows as the highlighted button in its own frame.
void show_tool_buttons(ui::CanvasSettings& settings, const ui::ThemeColors& colors) {
  FontScope font(ui::proportional_font(TOOL_TEXT_SIZE));
  const ImGuiStyle& style = ImGui::GetStyle();
  std::array<ToolButton, TOOLS.size()> buttons;
  std::array<std::string, TOOLS.size()> texts;
  for (std::size_t i = 0; i < TOOLS.size(); ++i) {
    const auto& t = TOOLS[i];
    texts[i] = tool_button_text(t.tool);
    const ImVec2 text_size = ImGui::CalcTextSize(texts[i].c_str());
    const ImVec2 size(std::max(MIN_BUTTON, text_size.x + style.FramePadding.x * 2),
                      std::max(MIN_BUTTON, text_size.y + style.FramePadding.y * 2));
    // The display name is the ImGui id; a click sets the tool before anything is painted.
    if (ImGui::InvisibleButton(t.display_name, size))
      settings.tool = t.tool;
    // IsItemActive stays true while the button is held down.
    buttons[i] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ImGui::IsItemHovered(),
                  ImGui::IsItemActive()};
    if (buttons[i].hovered)
      ImGui::SetTooltip("%s", t.display_name);
    // Also after the last button, so the separator in show_toolbar stays on the same row.
    ImGui::SameLine();
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < TOOLS.size(); ++i) {
    const auto& t = TOOLS[i];
    const auto& b = buttons[i];
    const bool current = settings.tool == t.tool;
    // The fill shows only which tool is current; pointing and pressing show as an outline.
    draw->AddRectFilled(b.min, b.max, im_color(current ? colors.tool_selected : colors.tool_idle),
                        style.FrameRounding);
    if (b.held || b.hovered)
      draw->AddRect(
          b.min, b.max,
          ImGui::GetColorU32(b.held ? ImGuiCol_SeparatorActive : ImGuiCol_SeparatorHovered),
          style.FrameRounding);
    // Each line centred in the button.
    const float line_height = ImGui::GetTextLineHeight();
    const std::string& text = texts[i];
    const std::size_t split = text.find('\n');
    const int lines = split == std::string::npos ? 1 : 2;
    // Centres the block of lines: a button from y 10 to 46 with line height 16 and two lines gives
    // (56 - 32) / 2 = 12, lines at 12 and 28.
    float y = (b.min.y + b.max.y - line_height * static_cast<float>(lines)) / 2;
    for (int line = 0; line < lines; ++line) {
      const std::string part = lines == 1  ? text
                               : line == 0 ? text.substr(0, split)
                                           : text.substr(split + 1);
      const float w = ImGui::CalcTextSize(part.c_str()).x;
      // Only x is floored to a whole pixel; y keeps its fraction.
      draw->AddText(ImVec2(std::floor((b.min.x + b.max.x - w) / 2), y),
                    ImGui::GetColorU32(ImGuiCol_Text), part.c_str());
      y += line_height;
    }
    // probe_rect with the saved rectangle, because by now the last ImGui item is a different
    // button.
    probe_rect(std::string("toolbar/") + t.display_name, text, b.min.x, b.min.y, b.max.x, b.max.y,
               true, current);
  }
}

} // namespace

const char* tool_display_name(ui::Tool tool) {
  for (const auto& t : TOOLS)
    if (t.tool == tool)
      return t.display_name;
  // A tool not in TOOLS gets an empty name.
  return "";
}

std::string tool_button_text(ui::Tool tool) {
  const auto it = std::ranges::find(TOOLS, tool, &ToolInfo::tool);
  const std::string key(1, it->key);
  const std::string icon = ui::tool_icon(tool);
  // E.g. Select with no icon gives just "V".
  return icon.empty() ? key : icon + "\n" + key;
}

float clamp_grid_size(float value) {
  // fmax and fmin return the other operand when one is NaN, so NaN becomes 5; 3 becomes 5 and 250
  // becomes 100.
  return std::fmin(std::fmax(value, 5.0f), 100.0f);
}

float toolbar_height() {
  FontScope font(ui::proportional_font(TOOL_TEXT_SIZE));
  const ImGuiStyle& style = ImGui::GetStyle();
  // E.g. line height 16 and frame padding 3 give 38, above the 36 minimum; window padding 8 then
  // makes 54.
  const float two_lines = ImGui::GetTextLineHeight() * 2 + style.FramePadding.y * 2;
  return std::max(MIN_BUTTON, two_lines) + style.WindowPadding.y * 2;
}

void show_toolbar(ui::CanvasSettings& settings, bool dark_mode, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, top));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, height));
  if (begin_panel("##toolbar", FIXED_PANEL_FLAGS)) {
    show_tool_buttons(settings, ui::theme_colors(dark_mode));
    // Divides the tool buttons from the grid controls.
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    ImGui::Checkbox("Grid", &settings.show_grid);
    probe_item("toolbar/Grid", "Grid", true, settings.show_grid);
    ImGui::SameLine();
    ImGui::Checkbox("Snap", &settings.snap_to_grid);
    probe_item("toolbar/Snap", "Snap", true, settings.snap_to_grid);
    ImGui::SameLine();
    // Clamped before it is shown, so a value out of range never survives a frame.
    settings.grid_size = clamp_grid_size(settings.grid_size);
    ImGui::SetNextItemWidth(110.0f);
    ImGui::DragFloat("##grid_size", &settings.grid_size, 1.0f, 5.0f, 100.0f, "Grid: %gpx",
                     ImGuiSliderFlags_AlwaysClamp);
    // And again after the edit, so the stored step stays within 5 to 100 however the field changed
    // it.
    settings.grid_size = clamp_grid_size(settings.grid_size);
    probe_item("toolbar/grid_size");
  }
  ImGui::End();
}

} // namespace plantora::app
