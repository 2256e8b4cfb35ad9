#include "ui/json_editor/json_editor_font.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace plantora::ui {

namespace {

constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* FONT_NAME = "plantora-json-mono";

// Latin with its extensions, Greek, Cyrillic, general punctuation, currency and arrows: what
// room names commonly use and the font covers.
constexpr ImWchar GLYPH_RANGES[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF, 0x2000,
    0x206F, 0x20A0, 0x20CF, 0x2100, 0x21FF, 0xFFFD, 0xFFFD, 0,
};

} // namespace

ImFont* add_json_editor_font(ImGuiIO& io, float size_pixels) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FONT_FILE, ec))
    return nullptr;
  if (io.Fonts->Fonts.empty())
    io.Fonts->AddFontDefault(); // the first font stays the default one
  ImFontConfig config;
  std::strncpy(config.Name, FONT_NAME, sizeof(config.Name) - 1);
  return io.Fonts->AddFontFromFileTTF(FONT_FILE, size_pixels, &config, GLYPH_RANGES);
}

ImFont* json_editor_font() {
  if (ImGui::GetCurrentContext() == nullptr)
    return nullptr;
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (font->ConfigData != nullptr && std::strcmp(font->ConfigData->Name, FONT_NAME) == 0)
      return font;
  }
  return nullptr;
}

} // namespace plantora::ui
