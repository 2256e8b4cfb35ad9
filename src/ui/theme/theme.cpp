/*
 * Builds the dark and light palettes and maps them onto ImGui's style. Each palette is made once,
 * on the first call to `palette`, and lives until the program ends. `apply_theme` starts from
 * ImGui's own dark or light colours and then overwrites rounding, border sizes and most colour
 * slots from the palette. `theme_colors` picks out the colours the program draws with itself.
 * Palettes hold 8-bit RGBA, which `v4` turns into ImGui's floats from 0 to 1.
 */
#include "ui/theme/theme.hpp"

#include <imgui.h>

namespace plantora::ui {

namespace {

// An opaque grey: all three channels are `v` and alpha is 255.
constexpr Rgba g(std::uint8_t v) {
  return grey(v);
}
// Black at alpha `a`, used for the shadows.
constexpr Rgba BLACK_ALPHA(std::uint8_t a) {
  return {0, 0, 0, a};
}

Palette make_dark() {
  Palette p;
  p.dark = true;
  p.window_fill = g(27);
  p.panel_fill = g(27);
  p.window_stroke = {1.0f, g(60)};
  // Shadow fields in order: x and y offsets 10 and 20, blur 15, spread 0, then the colour.
  p.window_shadow = {10, 20, 15, 0, BLACK_ALPHA(96)};
  p.popup_shadow = {6, 10, 8, 0, BLACK_ALPHA(96)};
  p.hyperlink = {90, 170, 255, 255};
  // Premultiplied, so {5, 5, 5, 0} is white added at 5 of 255; `apply_theme` reads only its red
  // channel.
  p.faint_bg = {5, 5, 5, 0};
  p.extreme_bg = g(10);
  p.code_bg = g(64);
  p.warning = {255, 143, 0, 255};
  p.error = {255, 0, 0, 255};
  p.selection_bg = {0, 92, 128, 255};
  p.selection_stroke = {1.0f, {192, 222, 255, 255}};
  p.text_cursor = {2.0f, {192, 222, 255, 255}};
  // WidgetVisuals in order: bg_fill, weak_bg_fill, bg_stroke, fg_stroke, rounding, expansion.
  p.noninteractive = {g(27), g(27), {1.0f, g(60)}, {1.0f, g(140)}, 2, 0};
  // The inactive background stroke has zero width, which `apply_theme` turns into borderless
  // frames.
  p.inactive = {g(60), g(60), {0.0f, g(0)}, {1.0f, g(180)}, 2, 0};
  p.hovered = {g(70), g(70), {1.0f, g(150)}, {1.5f, g(240)}, 3, 1};
  p.active = {g(55), g(55), {1.0f, g(255)}, {2.0f, g(255)}, 2, 1};
  p.open = {g(27), g(45), {1.0f, g(60)}, {1.0f, g(210)}, 2, 0};
  return p;
}

Palette make_light() {
  Palette p;
  p.dark = false;
  p.window_fill = g(248);
  p.panel_fill = g(248);
  p.window_stroke = {1.0f, g(190)};
  p.window_shadow = {10, 20, 15, 0, BLACK_ALPHA(25)};
  p.popup_shadow = {6, 10, 8, 0, BLACK_ALPHA(25)};
  p.hyperlink = {0, 155, 255, 255};
  p.faint_bg = {5, 5, 5, 0};
  p.extreme_bg = g(255);
  p.code_bg = g(230);
  p.warning = {255, 100, 0, 255};
  p.error = {255, 0, 0, 255};
  p.selection_bg = {144, 209, 255, 255};
  p.selection_stroke = {1.0f, {0, 83, 125, 255}};
  p.text_cursor = {2.0f, {0, 83, 125, 255}};
  p.noninteractive = {g(248), g(248), {1.0f, g(190)}, {1.0f, g(80)}, 2, 0};
  p.inactive = {g(230), g(230), {0.0f, g(0)}, {1.0f, g(60)}, 2, 0};
  p.hovered = {g(220), g(220), {1.0f, g(105)}, {1.5f, g(0)}, 3, 1};
  p.active = {g(165), g(165), {1.0f, g(0)}, {2.0f, g(0)}, 2, 1};
  p.open = {g(220), g(220), {1.0f, g(160)}, {1.0f, g(0)}, 2, 0};
  return p;
}

// Each channel is divided by 255, so 128 becomes about 0.502 and 255 becomes 1.0.
ImVec4 v4(Rgba c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

} // namespace

const Palette& palette(bool dark) {
  // Function-local statics are built on the first call, and their initialisation is thread-safe.
  static const Palette DARK = make_dark();
  static const Palette LIGHT = make_light();
  return dark ? DARK : LIGHT;
}

ThemeColors theme_colors(bool dark) {
  const Palette& p = palette(dark);
  // The order follows ThemeColors: tool_selected, tool_idle, status_message, hyperlink, warning,
  // error.
  return {p.selection_bg, p.inactive.bg_fill, STATUS_MESSAGE_COLOR,
          p.hyperlink,    p.warning,          p.error};
}

void apply_theme(ImGuiStyle& style, bool dark) {
  const Palette& p = palette(dark);
  // Start from the toolkit's own dark or light colours, so slots without a counterpart in the
  // palette (plots, tabs, tables) match the chosen brightness.
  if (dark)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);

  style.WindowRounding = p.window_rounding;
  style.PopupRounding = p.menu_rounding;
  style.WindowBorderSize = p.window_stroke.width;
  style.PopupBorderSize = p.window_stroke.width;
  style.ChildBorderSize = p.window_stroke.width;
  // Frames, grabs and tabs take the inactive widget rounding, 2 in both palettes.
  style.FrameRounding = p.inactive.rounding;
  style.GrabRounding = p.inactive.rounding;
  style.TabRounding = p.inactive.rounding;
  style.FrameBorderSize = p.inactive.bg_stroke.width;

  ImVec4* c = style.Colors;
  // Text takes the inactive foreground stroke: grey 180 on dark, grey 60 on light.
  c[ImGuiCol_Text] = v4(p.inactive.fg_stroke.color);
  c[ImGuiCol_TextDisabled] = v4(p.noninteractive.fg_stroke.color);
  c[ImGuiCol_WindowBg] = v4(p.window_fill);
  c[ImGuiCol_ChildBg] = v4(p.panel_fill);
  c[ImGuiCol_PopupBg] = v4(p.window_fill);
  c[ImGuiCol_MenuBarBg] = v4(p.panel_fill);
  c[ImGuiCol_Border] = v4(p.window_stroke.color);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  // Text fields and scroll tracks sit on the extreme background.
  c[ImGuiCol_FrameBg] = v4(p.extreme_bg);
  c[ImGuiCol_FrameBgHovered] = v4(p.hovered.bg_fill);
  c[ImGuiCol_FrameBgActive] = v4(p.active.bg_fill);
  c[ImGuiCol_ScrollbarBg] = v4(p.extreme_bg);
  c[ImGuiCol_ScrollbarGrab] = v4(p.inactive.bg_fill);
  c[ImGuiCol_ScrollbarGrabHovered] = v4(p.hovered.bg_fill);
  c[ImGuiCol_ScrollbarGrabActive] = v4(p.active.bg_fill);
  // The topmost window is highlighted by a brighter title.
  c[ImGuiCol_TitleBg] = v4(p.noninteractive.bg_fill);
  c[ImGuiCol_TitleBgCollapsed] = v4(p.noninteractive.bg_fill);
  c[ImGuiCol_TitleBgActive] = v4(p.inactive.bg_fill);
  // Buttons use the weak background fill, which both palettes set equal to the full fill.
  c[ImGuiCol_Button] = v4(p.inactive.weak_bg_fill);
  c[ImGuiCol_ButtonHovered] = v4(p.hovered.weak_bg_fill);
  c[ImGuiCol_ButtonActive] = v4(p.active.weak_bg_fill);
  c[ImGuiCol_Header] = v4(p.selection_bg);
  c[ImGuiCol_HeaderHovered] = v4(p.hovered.bg_fill);
  c[ImGuiCol_HeaderActive] = v4(p.active.bg_fill);
  c[ImGuiCol_CheckMark] = v4(p.inactive.fg_stroke.color);
  // The slider grab takes the hovered background stroke colour (grey 150 dark, grey 105 light),
  // and brightens to the active one while dragged.
  c[ImGuiCol_SliderGrab] = v4(p.hovered.bg_stroke.color);
  c[ImGuiCol_SliderGrabActive] = v4(p.active.bg_stroke.color);
  c[ImGuiCol_Separator] = v4(p.noninteractive.bg_stroke.color);
  c[ImGuiCol_SeparatorHovered] = v4(p.hovered.bg_stroke.color);
  c[ImGuiCol_SeparatorActive] = v4(p.active.bg_stroke.color);
  c[ImGuiCol_ResizeGrip] = v4(p.noninteractive.bg_stroke.color);
  c[ImGuiCol_ResizeGripHovered] = v4(p.hovered.bg_stroke.color);
  c[ImGuiCol_ResizeGripActive] = v4(p.active.bg_stroke.color);
  c[ImGuiCol_TextSelectedBg] = v4(p.selection_bg);
  // Keyboard navigation and drop targets share the selection stroke colour.
  c[ImGuiCol_NavHighlight] = v4(p.selection_stroke.color);
  c[ImGuiCol_DragDropTarget] = v4(p.selection_stroke.color);
  // The faint background brightens by 5 of 255: a white wash at that strength.
  c[ImGuiCol_TableRowBgAlt] = ImVec4(1.0f, 1.0f, 1.0f, p.faint_bg.r / 255.0f);
  c[ImGuiCol_TableBorderLight] = v4(p.noninteractive.bg_stroke.color);
  // What a modal window holds back is shaded, not washed out.
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.35f);
}

} // namespace plantora::ui
