// The coloured text box must show its glyphs exactly where the toolkit's own box would.
#include "ui/json_editor/json_editor_font.hpp"
#include "ui/json_editor/json_text_edit.hpp"

#include "support/imgui_headless.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plantora::ui::json_editor {
namespace {

constexpr const char* LABEL = "##box";

struct Glyph {
  ImVec2 pos;
  ImVec2 uv;
  bool operator==(const Glyph& o) const {
    return pos.x == o.pos.x && pos.y == o.pos.y && uv.x == o.uv.x && uv.y == o.uv.y;
  }
};

std::ostream& operator<<(std::ostream& os, const Glyph& g) {
  return os << "(" << g.pos.x << "," << g.pos.y << ")";
}

class TextBoxTest : public ::testing::Test {
protected:
  TextBoxTest() {
    ImGuiIO& io = gui.io();
    io.ConfigInputTextCursorBlink = false;
    mono = add_json_editor_font(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
  }

  // One frame with the box in a fixed window; `own` picks the coloured box or the toolkit's,
  // which is given the size ours took last.
  std::vector<Glyph> frame(bool own, std::string& text) {
    std::vector<Glyph> glyphs;
    gui.frame([&] {
      ImGui::SetNextWindowPos({10, 10});
      ImGui::SetNextWindowSize({300, 240});
      ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_HorizontalScrollbar);
      if (mono != nullptr)
        ImGui::PushFont(mono);
      const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
      const ImGuiID id = ImGui::GetID(LABEL);
      if (own)
        show_json_text_edit(LABEL, text, {260, 200}, cache);
      else
        ImGui::InputTextMultiline(LABEL, &text, box_size, ImGuiInputTextFlags_AllowTabInput);
      if (mono != nullptr)
        ImGui::PopFont();
      char name[256];
      ImFormatString(name, sizeof(name), "Panel/%s_%08X", LABEL, id);
      ImGuiWindow* box = ImGui::FindWindowByName(name);
      ImGui::End();
      if (box == nullptr)
        return;
      if (own)
        box_size = box->Size;
      // The toolkit's glyphs and cursor use the text colour; ours use the token colours.
      for (const ImDrawVert& v : box->DrawList->VtxBuffer) {
        bool ours = v.col == ink;
        for (int k = 0; k <= static_cast<int>(json::JsonTokenKind::Other); ++k) {
          const drawing::Color c = json::json_token_color(static_cast<json::JsonTokenKind>(k));
          ours = ours || (own && c.a != 0 && v.col == IM_COL32(c.r, c.g, c.b, c.a));
        }
        if (ours)
          glyphs.push_back({v.pos, v.uv});
      }
    });
    return glyphs;
  }

  void expect_same_glyphs(std::string& text) {
    frame(true, text); // settles the layout (scroll bar) first
    std::string reference = text;
    const std::vector<Glyph> mine = frame(true, text);
    const std::vector<Glyph> theirs = frame(false, reference);
    ASSERT_FALSE(theirs.empty());
    for (std::size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i)
      ASSERT_EQ(mine[i], theirs[i]) << "vertex " << i;
    ASSERT_EQ(mine.size(), theirs.size());
    EXPECT_EQ(text, reference);
  }

  static ImGuiWindow* panel() { return ImGui::FindWindowByName("Panel"); }
  static ImGuiWindow* box() {
    char name[256];
    ImFormatString(name, sizeof(name), "Panel/%s_%08X", LABEL, panel()->GetID(LABEL));
    return ImGui::FindWindowByName(name);
  }

  void press(int slot) {
    gui.key(slot, true);
    frame(true, text);
    gui.key(slot, false);
    frame(true, text);
  }

  testing::HeadlessImGui gui;
  ImFont* mono = nullptr;
  HighlightCache cache;
  std::string text;
  ImVec2 box_size;
};

std::string sample_text() {
  std::string t = "{\n\t\"K\xC3\xBC"
                  "che\": {\"x\": -1.5e3, \"ok\": true},\n";
  t += "  \"\xE4\xB8\xAD\xE6\x96\x87\": [null, \"a\\\"b\"],\n";
  t += "  \"long\": \"" + std::string(120, 'w') + "\"\n";
  for (int i = 0; i < 60; ++i)
    t += "\t\t\"line" + std::to_string(i) + "\": " + std::to_string(i * 7) + ",\n";
  return t + "}";
}

TEST_F(TextBoxTest, GlyphsSitWhereTheToolkitPutsThemIdle) {
  text = sample_text();
  expect_same_glyphs(text);
}

// The box grows to its text and never scrolls inside; the area around it follows the cursor.
TEST_F(TextBoxTest, GlyphsAndCursorFollowBothScrollsWhileEditing) {
  text = sample_text();
  frame(true, text);
  gui.mouse_to({60, 60});
  gui.mouse_button(0, true);
  frame(true, text);
  gui.mouse_button(0, false);
  frame(true, text);
  // Down to the long line, to its end (scrolls sideways), then to the bottom (scrolls down).
  gui.ctrl(true);
  press(keys::Home);
  gui.ctrl(false);
  press(keys::Down);
  press(keys::Down);
  press(keys::Down);
  press(keys::End);
  expect_same_glyphs(text);
  EXPECT_GT(panel()->Scroll.x, 0.0f);
  EXPECT_EQ(panel()->Scroll.y, 0.0f);
  gui.ctrl(true);
  press(keys::End);
  gui.ctrl(false);
  expect_same_glyphs(text);
  EXPECT_GT(panel()->Scroll.y, 0.0f);
  gui.type_text("\t\xC3\xA9x");
  frame(true, text);
  EXPECT_TRUE(text.ends_with("}\t\xC3\xA9x"));
  expect_same_glyphs(text);
  EXPECT_EQ(box()->Scroll.x, 0.0f);
  EXPECT_EQ(box()->Scroll.y, 0.0f);
  EXPECT_EQ(box()->ScrollMax.y, 0.0f);
  const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->ScrollX, 0.0f);
}

} // namespace
} // namespace plantora::ui::json_editor
