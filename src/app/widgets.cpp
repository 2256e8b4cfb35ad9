#include "app/widgets.hpp"

#include <imgui_internal.h>

namespace plantora::app {

void vertical_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

void centered_text(const char* text) {
  const float width = ImGui::CalcTextSize(text).x;
  const float avail = ImGui::GetContentRegionAvail().x;
  if (avail > width)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) / 2);
  ImGui::TextUnformatted(text);
}

bool begin_panel(const char* name, ImGuiWindowFlags flags) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  const ImVec4 none(0, 0, 0, 0);
  ImGui::PushStyleColor(ImGuiCol_ResizeGrip, none);
  ImGui::PushStyleColor(ImGuiCol_ResizeGripHovered, none);
  ImGui::PushStyleColor(ImGuiCol_ResizeGripActive, none);
  const bool open = ImGui::Begin(name, nullptr, flags);
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar();
  return open;
}

} // namespace plantora::app
