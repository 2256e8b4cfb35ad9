#include "ui/theme/fonts.hpp"

#include "ui/json_editor/json_editor_font.hpp"
#include "util/utf8.hpp"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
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

// Latin with its extensions, Greek, Cyrillic, general punctuation, arrows and U+FFFD (shown for
// broken paths): what names commonly use and DejaVu covers.
constexpr ImWchar TEXT_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F,
                                   0x20AC, 0x20AC, 0x2190, 0x21FF, 0xFFFD, 0xFFFD, 0};
// The symbols are drawn from the symbol face into private-use code points of the body face
// (ImWchar is 16 bits in this build, and most of them lie beyond U+FFFF). Tool icons are sized
// by the em, as text of the body's size would be, and centred on the line; the lock sits on the
// baseline like the text beside it.
enum class SymbolFit : std::uint8_t { Icon, Inline };
struct SymbolGlyph {
  char32_t code_point;
  ImWchar private_use;
  SymbolFit fit;
};
constexpr SymbolGlyph MOUSE{0x1F5B1, 0xE000, SymbolFit::Icon};
constexpr SymbolGlyph RULER{0x1F4CF, 0xE001, SymbolFit::Icon};
constexpr SymbolGlyph TWISTED_ARROWS{0x1F500, 0xE002, SymbolFit::Icon};
constexpr SymbolGlyph LOCK{0x1F512, 0xE003, SymbolFit::Inline};
constexpr SymbolGlyph WHITE_SQUARE{0x2B1C, 0xE004, SymbolFit::Icon};
constexpr SymbolGlyph PENTAGON{0x2B1F, 0xE005, SymbolFit::Icon};
constexpr SymbolGlyph RAISED_HAND{0x270B, 0xE006, SymbolFit::Icon};
constexpr std::array<SymbolGlyph, 7> SYMBOLS = {MOUSE,        RULER,    TWISTED_ARROWS, LOCK,
                                                WHITE_SQUARE, PENTAGON, RAISED_HAND};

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
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in)
    return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size <= 0)
    return std::nullopt;
  std::vector<unsigned char> data(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.data()), size))
    return std::nullopt;
  return data;
}

ImFont* add(ImFontAtlas& atlas, const std::filesystem::path& file, float size) {
  if (!readable(file))
    return nullptr;
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  return atlas.AddFontFromFileTTF(file.string().c_str(), size, &cfg, TEXT_RANGES);
}

struct PendingGlyph {
  int rect = -1;
  int glyph = 0;
  int width = 0;
  int height = 0;
  float scale = 1.0f;
};

// Where a symbol's bitmap goes and how large it is drawn.
struct SymbolPlacement {
  float scale;
  int x0, y0, x1, y1;
};

SymbolPlacement place_symbol(const stbtt_fontinfo& info, int glyph, SymbolFit fit, float size) {
  SymbolPlacement p{fit == SymbolFit::Icon ? stbtt_ScaleForMappingEmToPixels(&info, size)
                                           : stbtt_ScaleForPixelHeight(&info, size),
                    0, 0, 0, 0};
  stbtt_GetGlyphBitmapBox(&info, glyph, p.scale, p.scale, &p.x0, &p.y0, &p.x1, &p.y1);
  // An icon taller than the line is brought down to it.
  if (fit == SymbolFit::Icon && p.y1 - p.y0 > static_cast<int>(size)) {
    p.scale *= size / static_cast<float>(p.y1 - p.y0);
    stbtt_GetGlyphBitmapBox(&info, glyph, p.scale, p.scale, &p.x0, &p.y0, &p.x1, &p.y1);
  }
  return p;
}

// Reserves atlas rectangles for the symbols. Inline ones sit on the body face's baseline
// (`ascent`, in pixels); icons are centred in the line, their advance their own width, so
// centring the text centres what is drawn.
std::vector<PendingGlyph> reserve_symbols(ImFontAtlas& atlas, ImFont* font, float ascent,
                                          const stbtt_fontinfo& info, float size) {
  std::vector<PendingGlyph> out;
  for (const auto& g : SYMBOLS) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(g.code_point));
    if (glyph == 0)
      continue;
    const SymbolPlacement p = place_symbol(info, glyph, g.fit, size);
    const int w = p.x1 - p.x0, h = p.y1 - p.y0;
    if (w <= 0 || h <= 0)
      continue;
    int rect = -1;
    if (g.fit == SymbolFit::Icon) {
      const ImVec2 offset(0.0f, std::floor((size - static_cast<float>(h)) / 2.0f));
      rect = atlas.AddCustomRectFontGlyph(font, g.private_use, w, h, static_cast<float>(w), offset);
    } else {
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
      const ImVec2 offset(static_cast<float>(p.x0), std::round(ascent) + static_cast<float>(p.y0));
      rect = atlas.AddCustomRectFontGlyph(
          font, g.private_use, w, h, std::round(static_cast<float>(advance) * p.scale), offset);
    }
    out.push_back({rect, glyph, w, h, p.scale});
  }
  return out;
}

void rasterise_symbols(ImFontAtlas& atlas, const stbtt_fontinfo& info,
                       const std::vector<PendingGlyph>& glyphs) {
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  if (!pixels)
    return;
  for (const auto& g : glyphs) {
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
    if (!r || !r->IsPacked() || r->X + g.width > tex_w || r->Y + g.height > tex_h)
      continue;
    stbtt_MakeGlyphBitmap(&info, pixels + r->Y * tex_w + r->X, g.width, g.height, tex_w, g.scale,
                          g.scale, g.glyph);
  }
}

struct TrueType {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

std::optional<TrueType> open_true_type(const std::filesystem::path& file) {
  if (!readable(file))
    return std::nullopt;
  auto data = read_file(file);
  if (!data || data->empty())
    return std::nullopt;
  TrueType t{std::move(*data), {}};
  if (!stbtt_InitFont(&t.info, t.data.data(), stbtt_GetFontOffsetForIndex(t.data.data(), 0)))
    return std::nullopt;
  return t;
}

// The ascent the atlas gives a face of `size` pixels from this file, computed as ImGui's builder
// does, so the symbols can be placed before the atlas is built (building it twice doubled the
// start-up cost).
float atlas_ascent(const stbtt_fontinfo& info, float size) {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, size);
  return std::floor(static_cast<float>(ascent) * scale + (ascent > 0 ? 1.0f : -1.0f));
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
  util::append_utf8(s, c);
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
  // Only the rows in use: a power-of-two height left half the texture empty, to be cleared,
  // converted and uploaded at start-up.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  registry = {};
  registry.atlas = &atlas;

  // The body face comes first: it is the default, and the symbols merge into it.
  ImFont* body = add(atlas, paths.text, BODY_SIZE);
  const bool body_from_file = body != nullptr;
  if (!body)
    body = atlas.AddFontDefault();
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

  // The symbols need the body face's ascent; without the DejaVu file the default
  // face's is known only after a build.
  std::optional<float> ascent;
  if (body_from_file)
    if (const auto text = open_true_type(paths.text))
      ascent = atlas_ascent(text->info, BODY_SIZE);
  const auto symbols = open_true_type(paths.symbols);
  if (symbols && !ascent) {
    atlas.Build();
    ascent = body->Ascent;
  }
  std::vector<PendingGlyph> pending;
  if (symbols)
    pending = reserve_symbols(atlas, body, *ascent, symbols->info, BODY_SIZE);
  atlas.Build();
  if (!pending.empty())
    rasterise_symbols(atlas, symbols->info, pending);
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

ImFont* proportional_font_of_size(float size) {
  for (std::size_t i = 0; i < PROPORTIONAL_SIZES.size(); ++i)
    if (PROPORTIONAL_SIZES[i] == size)
      return valid(registry.proportional[i]);
  return nullptr;
}

std::string tool_icon(Tool tool) {
  switch (tool) {
  case Tool::Select:
    return drawable(MOUSE.private_use);
  case Tool::Rectangle:
    return drawable(WHITE_SQUARE.private_use);
  case Tool::Polygon:
    return drawable(PENTAGON.private_use);
  case Tool::Line:
    return drawable(RULER.private_use);
  case Tool::Bezier:
    return drawable(TWISTED_ARROWS.private_use);
  case Tool::Pan:
    return drawable(RAISED_HAND.private_use);
  }
  return {};
}

std::string lock_symbol() {
  return drawable(LOCK.private_use);
}

} // namespace plantora::ui
