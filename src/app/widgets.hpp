#pragma once
// Small ImGui helpers shared by the panels and windows.

#include "ui/theme/theme.hpp"

#include <imgui.h>

#include <string_view>

namespace plantora::app {

inline ImVec4 im_vec4(ui::Rgba c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
inline ImU32 im_color(ui::Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// Pushes a font for its scope; a null font keeps the current one.
class FontScope {
public:
  explicit FontScope(ImFont* font) : pushed_(font != nullptr) {
    if (pushed_)
      ImGui::PushFont(font);
  }
  ~FontScope() {
    if (pushed_)
      ImGui::PopFont();
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

private:
  bool pushed_;
};

// A vertical line between items of one row.
void vertical_separator();

// Text centred in the window's content width.
void centered_text(const char* text);

// Text that wraps at the right edge of the content region, in the current colour.
void wrapped_text(std::string_view text);

// User text (names, paths) shown in full. ImGui reads "##" in a label as the end of the shown text
// and "###" as the start of the identity, so these widgets take their identity from `id` (our
// own, never user text) and draw `text` as it is.

// A menu button item; true when clicked, and the menu and its parent menus then close.
bool text_menu_item(const char* id, std::string_view text, bool enabled = true);
// A selectable line spanning the available width, as in a drop-down list.
bool text_selectable(const char* id, std::string_view text, bool selected);
// A drop-down whose closed text is `preview`; as ImGui::BeginCombo, call ImGui::EndCombo when it
// returns true.
bool begin_text_combo(const char* id, std::string_view preview);

// Flags of the fixed panels laid out by the frame.
inline constexpr ImGuiWindowFlags FIXED_PANEL_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoScrollWithMouse;

// Flags of the side panels, resizable by their inner edge.
inline constexpr ImGuiWindowFlags SIDE_PANEL_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// ImGui::Begin for a panel laid out by the frame: square corners, no corner grip. End with
// ImGui::End as usual.
bool begin_panel(const char* name, ImGuiWindowFlags flags);

} // namespace plantora::app
