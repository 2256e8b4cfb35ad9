// Theme, fonts and the status bar's field texts.

#include "app/status_bar.hpp"
#include "app/toolbar.hpp"
#include "app_fixture.hpp"
#include "ui/theme/fonts.hpp"
#include "ui/theme/theme.hpp"

#include <imgui_internal.h>

#include <chrono>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;

// Each case holds the expected red channel, out of 255, of the window background, button and frame
// background. ImGui stores colours from 0 to 1, hence the division.
TEST(Theme, PalettesReachTheStyle) {
  HeadlessImGui imgui;
  ImGuiStyle style;
  struct Case {
    bool dark;
    float window, button, text_field;
  };
  // Dark and light themes are applied to the same style object, so apply_theme must overwrite
  // every value checked here, rounding included.
  for (const auto& c : {Case{true, 27, 60, 10}, Case{false, 248, 230, 255}}) {
    ui::apply_theme(style, c.dark);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_WindowBg].x, c.window / 255);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Button].x, c.button / 255);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_FrameBg].x, c.text_field / 255);
    EXPECT_FLOAT_EQ(style.WindowRounding, 6.0f);
  }
  EXPECT_EQ(ui::theme_colors(true).tool_selected, (ui::Rgba{0, 92, 128, 255}));
  EXPECT_EQ(ui::theme_colors(false).tool_selected, (ui::Rgba{144, 209, 255, 255}));
  EXPECT_EQ(ui::theme_colors(true).tool_idle, ui::grey(60));
  EXPECT_EQ(ui::theme_colors(false).tool_idle, ui::grey(230));
  EXPECT_EQ(ui::theme_colors(false).status_message, (ui::Rgba{255, 255, 0, 255}));
}

TEST_F(AppTest, ThemeFollowsDarkModeEveryFrame) {
  frame();
  EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 27.0f / 255);
  // A frame must re-apply the theme, not only the first one; otherwise the light window background
  // would remain.
  ImGui::StyleColorsLight(); // as if something else changed the style
  frame();
  EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 27.0f / 255);
}

// GetTexDataAsRGBA32 builds the font atlas so that glyph lookups below find loaded glyphs.
// SetTexID gives the atlas a nonzero texture id for the frames that follow.
void rebuild(HeadlessImGui& imgui) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  imgui.io().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  imgui.io().Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
}

TEST_F(AppTest, FontsWithSymbolsDrawEveryToolIcon) {
  const auto paths = ui::default_font_paths();
  // The test depends on fonts installed on the machine and is skipped without them.
  if (!std::filesystem::exists(paths.text) || paths.symbols.empty())
    GTEST_SKIP() << "fonts-dejavu-core or fonts-symbola missing";
  ui::load_fonts(imgui.io());
  rebuild(imgui);
  for (const auto& t : app::TOOLS) {
    const std::string text = app::tool_button_text(t.tool);
    // The button text ends with a newline and the tool's key; more than two bytes means the icon
    // comes before it.
    EXPECT_TRUE(text.ends_with(std::string("\n") + t.key)) << t.display_name;
    EXPECT_GT(text.size(), 2u) << t.display_name;
  }
  EXPECT_FALSE(ui::lock_symbol().empty());
  EXPECT_NE(ui::fonts().title, nullptr);

  // Icons at the text size, centred in the line: the drawn box is the advance, so centring the
  // text centres the icon.
  ImFont* body = ui::fonts().body;
  ASSERT_NE(body, nullptr);
  for (const auto& t : app::TOOLS) {
    SCOPED_TRACE(t.display_name);
    const std::string icon = ui::tool_icon(t.tool);
    unsigned int c = 0;
    // Reads the first UTF-8 code point of the icon to look up its glyph.
    ImTextCharFromUtf8(&c, icon.c_str(), nullptr);
    const ImFontGlyph* g = body->FindGlyphNoFallback(static_cast<ImWchar>(c));
    ASSERT_NE(g, nullptr);
    EXPECT_GE(std::max(g->X1 - g->X0, g->Y1 - g->Y0), 11.0f); // some are wider than tall
    EXPECT_LE(g->Y1 - g->Y0, body->FontSize);
    EXPECT_NEAR((g->Y0 + g->Y1) / 2, body->FontSize / 2, 1.0f);
    // A glyph starting at x 0 with an advance equal to its width fills exactly the box that text
    // layout centres.
    EXPECT_EQ(g->X0, 0.0f);
    EXPECT_EQ(g->AdvanceX, g->X1 - g->X0);
  }
  // Names in Greek and Cyrillic: every face that can show user text has the letters.
  for (ImFont* face : {body, ui::proportional_font(9), ui::proportional_font(12),
                       ui::proportional_font(24), ui::fonts().mono})
    for (ImWchar c : {ImWchar(0x039A), ImWchar(0x03C9), ImWchar(0x0416), ImWchar(0x044F)})
      EXPECT_NE(face->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  // Drawing these windows exercises the loaded faces inside real frames.
  app.layers_window_open = true;
  app.about_window_open = true;
  frames(2);
  EXPECT_TRUE(probe.has("about/window"));
}

TEST_F(AppTest, MissingFontFilesFallBackToTheDefaultFontAndKeyLetters) {
  // None of these files exists, and the fields are positional.
  ui::load_fonts(imgui.io(), ui::FontPaths{"/nonexistent/a.ttf", "", "", "", "/nonexistent/s.ttf"});
  rebuild(imgui);
  // Without the symbol font, button text is the key letter alone, with no icon and no newline.
  EXPECT_EQ(app::tool_button_text(ui::Tool::Select), "V");
  EXPECT_EQ(app::tool_button_text(ui::Tool::Pan), "H");
  EXPECT_EQ(ui::fonts().title, nullptr);
  app.about_window_open = true;
  app.shortcuts_window_open = true;
  frames(2);
  EXPECT_EQ(item("toolbar/Select").text, "V");
}

TEST(StatusBarFields, FileAndZoomTexts) {
  // No path reads "Unsaved"; "/" has no file name and reads "Unknown"; the second argument appends
  // " *".
  EXPECT_EQ(app::file_field(std::nullopt, false), "Unsaved");
  EXPECT_EQ(app::file_field(std::filesystem::path("/any/folder/house.svj"), false), "house.svj");
  EXPECT_EQ(app::file_field(std::filesystem::path("/"), false), "Unknown");
  EXPECT_EQ(app::file_field(std::nullopt, true), "Unsaved *");
  EXPECT_EQ(app::file_field(std::filesystem::path("/any/folder/house.svj"), true), "house.svj *");
  const std::pair<float, const char*> zooms[] = {
      {1.0f, "Zoom: 100%"}, {0.333f, "Zoom: 33%"}, {10.0f, "Zoom: 1000%"}, {0.35f, "Zoom: 35%"}};
  for (const auto& [zoom, text] : zooms)
    EXPECT_EQ(app::zoom_field(zoom), text);
}

TEST(StatusBarFields, MessageAgeRules) {
  // t lies one hour into the clock, so t - 1s is still a valid instant.
  const util::Instant t{std::chrono::hours(1)};
  const app::StatusMessage m = std::pair{std::string("m"), t};
  // Shown and expired are exact opposites here: a message is shown below 5 s, expired at 5 s. A
  // time before t counts as shown.
  EXPECT_TRUE(app::status_message_shown(m, t + 4900ms));
  EXPECT_FALSE(app::status_message_expired(m, t + 4900ms));
  EXPECT_FALSE(app::status_message_shown(m, t + 5s));
  EXPECT_TRUE(app::status_message_expired(m, t + 5s));
  EXPECT_TRUE(app::status_message_shown(m, t - 1s));
  EXPECT_FALSE(app::status_message_expired(m, t - 1s));
}

TEST_F(AppTest, StatusBarShowsFileSelectionAndGridField) {
  app.current_file = "/home/u/house.svj";
  app.canvas.selected_id = "room_7";
  app.canvas.selected_ids = {"room_7", "room_8"};
  // 150 is outside the field's range; the frame clamps it to 100, as checked below.
  app.canvas_settings.grid_size = 150.0f;
  frame();
  const auto fields = status_fields();
  EXPECT_EQ(fields[0], "house.svj");
  // The selection field names selected_id and ignores how many ids selected_ids holds.
  EXPECT_EQ(fields[4], "Selected: room_7");
  EXPECT_EQ(app.canvas_settings.grid_size, 100.0f);
  // NaN and values below range both map to 5.
  EXPECT_EQ(app::clamp_grid_size(std::numeric_limits<float>::quiet_NaN()), 5.0f);
  EXPECT_EQ(app::clamp_grid_size(1.0f), 5.0f);
}

} // namespace
} // namespace plantora::testing
