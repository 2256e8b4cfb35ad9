#include "app/toolbar.hpp"

#include "app/fonts.hpp"
#include "app/ui_probe.hpp"
#include "app/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace plantora::app {

namespace {
constexpr float TOOL_TEXT_SIZE = 14.0f;
constexpr float MIN_BUTTON = 36.0f;
}  // namespace

const char* tool_display_name(ui::Tool tool) {
  for (const auto& t : TOOLS)
    if (t.tool == tool)
      return t.display_name;
  return "";
}

std::string tool_button_text(ui::Tool tool) {
  const auto it = std::ranges::find(TOOLS, tool, &ToolInfo::tool);
  const std::string key(1, it->key);
  const std::string icon = tool_icon(tool);
  return icon.empty() ? key : icon + "\n" + key;
}

float clamp_grid_size(float value) { return std::fmin(std::fmax(value, 5.0f), 100.0f); }

float toolbar_height() {
  FontScope font(proportional_font(TOOL_TEXT_SIZE));
  const ImGuiStyle& style = ImGui::GetStyle();
  const float two_lines = ImGui::GetTextLineHeight() * 2 + style.FramePadding.y * 2;
  return std::max(MIN_BUTTON, two_lines) + style.WindowPadding.y * 2;
}

void show_toolbar(ui::CanvasSettings& settings, bool dark_mode, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, top));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, height));
  if (ImGui::Begin("##toolbar", nullptr, FIXED_PANEL_FLAGS)) {
    const ThemeColors colors = theme_colors(dark_mode);
    const ImGuiStyle& style = ImGui::GetStyle();
    {
      FontScope font(proportional_font(TOOL_TEXT_SIZE));
      for (const auto& t : TOOLS) {
        const bool current = settings.tool == t.tool;
        const std::string text = tool_button_text(t.tool);
        const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
        const ImVec2 size(std::max(MIN_BUTTON, text_size.x + style.FramePadding.x * 2),
                          std::max(MIN_BUTTON, text_size.y + style.FramePadding.y * 2));
        ImGui::PushStyleColor(ImGuiCol_Button,
                              im_vec4(current ? colors.tool_selected : colors.tool_idle));
        ImGui::PushID(t.display_name);
        if (ImGui::Button(text.c_str(), size))
          settings.tool = t.tool;
        ImGui::PopID();
        ImGui::PopStyleColor();
        probe_item(std::string("toolbar/") + t.display_name, text, true, current);
        if (ImGui::IsItemHovered())
          ImGui::SetTooltip("%s", t.display_name);
        ImGui::SameLine();
      }
    }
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
    settings.grid_size = clamp_grid_size(settings.grid_size);
    probe_item("toolbar/grid_size");
  }
  ImGui::End();
}

}  // namespace plantora::app
