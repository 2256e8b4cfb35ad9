#pragma once
// Fonts of the user interface: DejaVu text faces (Latin, Greek, Cyrillic) with the tool icons and
// the lock drawn from a symbol face into the body face, built into the ImGui font atlas. Missing
// files fall back to ImGui's default font.

#include "ui/canvas/canvas_settings.hpp"

#include <filesystem>
#include <string>

struct ImFont;
struct ImGuiIO;

namespace plantora::ui {

struct FontPaths {
  std::filesystem::path text;
  std::filesystem::path bold;
  std::filesystem::path mono;
  std::filesystem::path mono_bold;
  std::filesystem::path symbols;
};

// The Debian locations (fonts-dejavu-core, fonts-symbola).
FontPaths default_font_paths();

// Replaces the atlas's fonts and builds it; sets io.FontDefault. Call before the first frame
// (the window shell uploads the atlas then). Never fails: what is missing falls back.
void load_fonts(ImGuiIO& io, const FontPaths& paths = default_font_paths());

// Faces of the current ImGui context; null stands for the default font.
struct FontSet {
  ImFont* body = nullptr;
  ImFont* small = nullptr;
  ImFont* heading = nullptr;
  ImFont* strong = nullptr;
  ImFont* title = nullptr; // 24, strong
  ImFont* mono = nullptr;
  ImFont* mono_strong = nullptr;
};
FontSet fonts();

// The proportional face nearest to `size` points (9 to 24), or null for the default font.
ImFont* proportional_font(float size);

// The proportional face built for exactly `size` points, or null.
ImFont* proportional_font_of_size(float size);

// The tool's icon as UTF-8 when the font in use can draw it, else empty.
std::string tool_icon(Tool tool);
// The lock symbol when the font in use can draw it, else empty.
std::string lock_symbol();

} // namespace plantora::ui
