#include "ui/theme/fonts.hpp"

#include "ui/json_editor/json_editor_font.hpp"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace plantora::ui {

namespace {

constexpr float BODY_SIZE = 14.0f;
constexpr float SMALL_SIZE = 10.0f;
constexpr float HEADING_SIZE = 18.0f;
constexpr float TITLE_SIZE = 24.0f;
constexpr float MONO_SIZE = 13.0f;
constexpr std::array<float, 10> PROPORTIONAL_SIZES = {9, 10, 11, 12, 13, 14, 16, 18, 20, 24};

// Latin with its extensions, general punctuation, arrows and U+FFFD (shown for broken paths).
constexpr ImWchar TEXT_RANGES[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x20AC, 0x20AC,
                                   0x2190, 0x21FF, 0xFFFD, 0xFFFD, 0};
constexpr ImWchar SYMBOL_RANGES[] = {0x270B, 0x270B, 0x2B1C, 0x2B1C, 0x2B1F, 0x2B1F, 0};

// ImWchar is 16 bits in this build, so symbols beyond U+FFFF are rasterised into private-use
// code points of the body face.
struct AstralGlyph {
  char32_t code_point;
  ImWchar private_use;
};
constexpr AstralGlyph MOUSE{0x1F5B1, 0xE000};
constexpr AstralGlyph RULER{0x1F4CF, 0xE001};
constexpr AstralGlyph TWISTED_ARROWS{0x1F500, 0xE002};
constexpr AstralGlyph LOCK{0x1F512, 0xE003};
constexpr std::array<AstralGlyph, 4> ASTRAL = {MOUSE, RULER, TWISTED_ARROWS, LOCK};

struct Registry {
  ImFontAtlas* atlas = nullptr;
  FontSet set;
  std::array<ImFont*, PROPORTIONAL_SIZES.size()> proportional{};
};
Registry registry;

bool readable(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::optional<std::vector<unsigned char>> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

ImFont* add(ImFontAtlas& atlas, const std::filesystem::path& file, float size) {
  if (!readable(file))
    return nullptr;
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  return atlas.AddFontFromFileTTF(file.string().c_str(), size, &cfg, TEXT_RANGES);
}

void merge_symbols(ImFontAtlas& atlas, const std::filesystem::path& file, float size) {
  if (!readable(file))
    return;
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.OversampleH = 2;
  atlas.AddFontFromFileTTF(file.string().c_str(), size, &cfg, SYMBOL_RANGES);
}

struct PendingGlyph {
  int rect = -1;
  int glyph = 0;
  int width = 0;
  int height = 0;
};

// Reserves atlas rectangles for the symbols beyond U+FFFF; the atlas must be built once already
// so the body face's ascent is known.
std::vector<PendingGlyph> reserve_astral(ImFontAtlas& atlas, ImFont* font,
                                         const stbtt_fontinfo& info, float size) {
  std::vector<PendingGlyph> out;
  const float scale = stbtt_ScaleForPixelHeight(&info, size);
  for (const auto& g : ASTRAL) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(g.code_point));
    if (glyph == 0)
      continue;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
      continue;
    const ImVec2 offset(static_cast<float>(x0), std::round(font->Ascent) + static_cast<float>(y0));
    const int rect = atlas.AddCustomRectFontGlyph(font, g.private_use, w, h,
                                                  std::round(advance * scale), offset);
    out.push_back({rect, glyph, w, h});
  }
  return out;
}

void rasterise_astral(ImFontAtlas& atlas, const stbtt_fontinfo& info, float size,
                      const std::vector<PendingGlyph>& glyphs) {
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  if (!pixels)
    return;
  const float scale = stbtt_ScaleForPixelHeight(&info, size);
  for (const auto& g : glyphs) {
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
    if (!r || !r->IsPacked() || r->X + g.width > tex_w || r->Y + g.height > tex_h)
      continue;
    stbtt_MakeGlyphBitmap(&info, pixels + r->Y * tex_w + r->X, g.width, g.height, tex_w, scale,
                          scale, g.glyph);
  }
}

bool in_current_atlas(ImFont* f) {
  if (!f)
    return false;
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return registry.atlas == atlas &&
         std::find(atlas->Fonts.begin(), atlas->Fonts.end(), f) != atlas->Fonts.end();
}

ImFont* valid(ImFont* f) {
  return in_current_atlas(f) ? f : nullptr;
}

std::string utf8(ImWchar c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The glyph's text when the body face (or the default font) can draw it.
std::string drawable(ImWchar c) {
  ImFont* font = valid(registry.set.body);
  if (!font)
    font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  if (!font || !font->FindGlyphNoFallback(c))
    return {};
  return utf8(c);
}

} // namespace

FontPaths default_font_paths() {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
  FontPaths p{dejavu / "DejaVuSans.ttf",
              dejavu / "DejaVuSans-Bold.ttf",
              dejavu / "DejaVuSansMono.ttf",
              dejavu / "DejaVuSansMono-Bold.ttf",
              {}};
  for (const char* candidate : {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
                                "/usr/share/fonts/truetype/ancient-scripts/Symbola.ttf"})
    if (readable(candidate)) {
      p.symbols = candidate;
      break;
    }
  return p;
}

void load_fonts(ImGuiIO& io, const FontPaths& paths) {
  ImFontAtlas& atlas = *io.Fonts;
  atlas.Clear();
  registry = {};
  registry.atlas = &atlas;

  // The body face comes first: it is the default, and the symbols merge into it.
  ImFont* body = add(atlas, paths.text, BODY_SIZE);
  if (!body)
    body = atlas.AddFontDefault();
  merge_symbols(atlas, paths.symbols, BODY_SIZE);
  registry.set.body = body;
  for (std::size_t i = 0; i < PROPORTIONAL_SIZES.size(); ++i)
    registry.proportional[i] =
        PROPORTIONAL_SIZES[i] == BODY_SIZE ? body : add(atlas, paths.text, PROPORTIONAL_SIZES[i]);
  registry.set.small = proportional_font(SMALL_SIZE);
  registry.set.heading = proportional_font(HEADING_SIZE);
  registry.set.strong = add(atlas, paths.bold, BODY_SIZE);
  registry.set.title = add(atlas, paths.bold, TITLE_SIZE);
  registry.set.mono = add(atlas, paths.mono, MONO_SIZE);
  registry.set.mono_strong = add(atlas, paths.mono_bold, MONO_SIZE);
  ui::add_json_editor_font(io);
  io.FontDefault = body;

  atlas.Build();
  std::optional<std::vector<unsigned char>> symbols;
  if (readable(paths.symbols))
    symbols = read_file(paths.symbols);
  stbtt_fontinfo info{};
  if (symbols && !symbols->empty() &&
      stbtt_InitFont(&info, symbols->data(), stbtt_GetFontOffsetForIndex(symbols->data(), 0))) {
    const auto pending = reserve_astral(atlas, body, info, BODY_SIZE);
    if (!pending.empty()) {
      atlas.Build();
      rasterise_astral(atlas, info, BODY_SIZE, pending);
    }
  }
}

FontSet fonts() {
  const FontSet& s = registry.set;
  return {valid(s.body),  valid(s.small), valid(s.heading),    valid(s.strong),
          valid(s.title), valid(s.mono),  valid(s.mono_strong)};
}

ImFont* proportional_font(float size) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < PROPORTIONAL_SIZES.size(); ++i)
    if (std::abs(PROPORTIONAL_SIZES[i] - size) < std::abs(PROPORTIONAL_SIZES[best] - size))
      best = i;
  return valid(registry.proportional[best]);
}

std::string tool_icon(Tool tool) {
  switch (tool) {
  case Tool::Select:
    return drawable(MOUSE.private_use);
  case Tool::Rectangle:
    return drawable(0x2B1C);
  case Tool::Polygon:
    return drawable(0x2B1F);
  case Tool::Line:
    return drawable(RULER.private_use);
  case Tool::Bezier:
    return drawable(TWISTED_ARROWS.private_use);
  case Tool::Pan:
    return drawable(0x270B);
  }
  return {};
}

std::string lock_symbol() {
  return drawable(LOCK.private_use);
}

} // namespace plantora::ui
