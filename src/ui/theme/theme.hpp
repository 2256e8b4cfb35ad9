#pragma once
// The two colour palettes of the user interface and where the program reads its own colours.

#include "ui/paint/painter.hpp"

#include <cstdint>

struct ImGuiStyle;

namespace plantora::ui {

constexpr Rgba grey(std::uint8_t v) {
  return {v, v, v, 255};
}

struct Stroke {
  float width = 0.0f;
  Rgba color;
};

struct Shadow {
  float offset_x = 0.0f, offset_y = 0.0f, blur = 0.0f, spread = 0.0f;
  Rgba color;
};

struct WidgetVisuals {
  Rgba bg_fill;
  Rgba weak_bg_fill;
  Stroke bg_stroke;
  Stroke fg_stroke;
  float rounding = 0.0f;
  float expansion = 0.0f;
};

struct Palette {
  bool dark = true;
  Rgba window_fill;
  Rgba panel_fill;
  Stroke window_stroke;
  float window_rounding = 6.0f;
  float menu_rounding = 6.0f;
  Shadow window_shadow;
  Shadow popup_shadow;
  Rgba hyperlink;
  Rgba faint_bg; // premultiplied
  Rgba extreme_bg;
  Rgba code_bg;
  Rgba warning;
  Rgba error;
  Rgba selection_bg;
  Stroke selection_stroke;
  Stroke text_cursor;
  float resize_corner = 12.0f;
  float clip_margin = 3.0f;
  WidgetVisuals noninteractive;
  WidgetVisuals inactive;
  WidgetVisuals hovered;
  WidgetVisuals active;
  WidgetVisuals open;
};

const Palette& palette(bool dark);

// The status message's colour, the same in both palettes.
inline constexpr Rgba STATUS_MESSAGE_COLOR{255, 255, 0, 255};

// Colours that the tool bar, status bar, sensor palette and live preview draw with: one place.
struct ThemeColors {
  Rgba tool_selected; // selection background
  Rgba tool_idle;     // inactive widget background
  Rgba status_message;
  Rgba hyperlink;
  Rgba warning;
  Rgba error;
};

ThemeColors theme_colors(bool dark);

// Replaces the visual settings of `style` by the palette; spacing and sizes keep their defaults.
void apply_theme(ImGuiStyle& style, bool dark);

} // namespace plantora::ui
