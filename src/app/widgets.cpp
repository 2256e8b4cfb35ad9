/*
 * ImGui helpers used by the panels. They cover layout (a vertical separator, centred and wrapped
 * text), widgets that draw user text with their own draw calls so "##" in it stays visible, and a
 * panel Begin with square corners and no resize grips. The text widgets push `id` as an ID scope
 * and give ImGui a hidden "##item" label. They read the cursor before the item and draw the text
 * there afterwards.
 */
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
  // When the text is wider than the space, it starts at the cursor instead of moving left; with
  // 200 available and a 120-wide text, the cursor moves 40 right.
  if (avail > width)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) / 2);
  ImGui::TextUnformatted(text);
}

namespace {

ImVec2 text_size(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

void draw_text(ImVec2 pos, std::string_view text) {
  ImGui::GetWindowDrawList()->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                      text.data() + text.size());
}

} // namespace

bool text_menu_item(const char* id, std::string_view text, bool enabled) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Returning before PushID and BeginDisabled keeps ImGui's ID and disabled stacks balanced.
  if (window->SkipItems)
    return false;
  ImGui::PushID(id);
  if (!enabled)
    ImGui::BeginDisabled();
  // Laid out as ImGui lays out its own menu items: the label column is shared by the menu's items.
  const ImVec2 pos = window->DC.CursorPos;
  const float checkmark_w = IM_FLOOR(ImGui::GetFontSize() * 1.20f);
  // DeclColumns records this item's label width in the menu's shared columns and returns the width
  // the menu needs so far; the selectable is sized to it, and OffsetLabel gives where the label
  // column starts.
  const float min_w =
      window->DC.MenuColumns.DeclColumns(0.0f, text_size(text).x, 0.0f, checkmark_w);
  const bool pressed = ImGui::Selectable("##item", false,
                                         ImGuiSelectableFlags_SelectOnRelease |
                                             ImGuiSelectableFlags_SetNavIdOnHover |
                                             ImGuiSelectableFlags_SpanAvailWidth,
                                         ImVec2(min_w, 0.0f));
  // Drawn after the Selectable so the text lies on top of its hover highlight; `pos` was read
  // before the Selectable moved the cursor.
  draw_text(ImVec2(pos.x + window->DC.MenuColumns.OffsetLabel, pos.y), text);
  if (!enabled)
    ImGui::EndDisabled();
  ImGui::PopID();
  // A disabled item never reports a click.
  return pressed && enabled;
}

bool text_selectable(const char* id, std::string_view text, bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  ImGui::PushID(id);
  // CurrLineTextBaseOffset lowers the text to the line's baseline when the line also holds framed
  // widgets.
  const ImVec2 pos(window->DC.CursorPos.x,
                   window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
  // The text's width is declared so a drop-down grows to show the whole line.
  const bool pressed = ImGui::Selectable("##item", selected, ImGuiSelectableFlags_SpanAvailWidth,
                                         ImVec2(text_size(text).x, 0.0f));
  draw_text(pos, text);
  ImGui::PopID();
  return pressed;
}

bool begin_text_combo(const char* id, std::string_view preview) {
  // The closed text is drawn into the frame afterwards, on the panel's draw list, clipped as
  // ImGui clips its own preview (the arrow square stays free).
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Position and sizes are read before BeginCombo, which moves the cursor past the frame.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = ImGui::CalcItemWidth();
  const float height = ImGui::GetFrameHeight();
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
  const bool open = ImGui::BeginCombo(id, "");
  const ImVec2 clip_min(pos.x + padding.x, pos.y);
  // The right end leaves out the arrow square, which is one frame height wide; with width 200,
  // height 20 and padding 4, the text is clipped to 4..180 from the frame's left edge.
  const ImVec2 clip_max(pos.x + width - height, pos.y + height);
  // A combo narrower than its arrow plus padding gets no text, which avoids an inverted clip rect.
  if (clip_max.x > clip_min.x) {
    draw->PushClipRect(clip_min, clip_max, true);
    draw->AddText(ImVec2(clip_min.x, pos.y + padding.y), color, preview.data(),
                  preview.data() + preview.size());
    draw->PopClipRect();
  }
  return open;
}

bool begin_panel(const char* name, ImGuiWindowFlags flags) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  const ImVec4 none(0, 0, 0, 0);
  ImGui::PushStyleColor(ImGuiCol_ResizeGrip, none);
  ImGui::PushStyleColor(ImGuiCol_ResizeGripHovered, none);
  ImGui::PushStyleColor(ImGuiCol_ResizeGripActive, none);
  const bool open = ImGui::Begin(name, nullptr, flags);
  // The pushes only need to last through Begin, which draws the window's frame and grips, so they
  // are popped at once.
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar();
  return open;
}

void wrapped_text(std::string_view text) {
  // A wrap position of 0 wraps at the right edge of the content region.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

} // namespace plantora::app
