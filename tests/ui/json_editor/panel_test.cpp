// The whole panel in a headless frame: it draws, takes typing, and holds the focus away from
// the canvas selection.
#include "ui/json_editor/json_editor_state.hpp"

#include "support/imgui_headless.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace plantora::ui::json_editor {
namespace {

// The panel in a window on the right, as the application lays it out.
struct PanelScene {
  testing::HeadlessImGui gui;
  util::TestClock clock;
  document::Project project = document::Project::make_default();
  JsonEditorState state;
  std::optional<std::string> selected;
  std::optional<double> repaint;

  void frame() {
    gui.frame([&] {
      ImGui::SetNextWindowPos({1000, 20});
      ImGui::SetNextWindowSize({380, 860});
      ImGui::Begin("Configuration");
      repaint = state.show(project, selected, clock);
      ImGui::End();
    });
  }
  // A click inside the text box gives it the keyboard focus.
  void click_into_box() {
    gui.mouse_to({1100, 300});
    gui.mouse_button(0, true);
    frame();
    gui.mouse_button(0, false);
    frame();
  }
};

TEST(JsonEditorPanel, DrawsTakesTypingAndClearsThePrimarySelection) {
  PanelScene p;
  p.selected = "room_1";
  p.frame();
  EXPECT_NE(p.state.json_text.find("\"ground\""), std::string::npos);
  EXPECT_EQ(p.state.validation, ValidationStatus(Valid{}));
  EXPECT_EQ(p.selected, "room_1");
  EXPECT_EQ(p.repaint, std::nullopt);

  p.click_into_box();
  EXPECT_EQ(p.selected, std::nullopt);

  const std::string before = p.state.json_text;
  p.gui.type_text("x");
  p.frame();
  EXPECT_NE(p.state.json_text, before);
  EXPECT_TRUE(std::holds_alternative<Invalid>(p.state.validation));
  EXPECT_TRUE(p.state.last_edit.has_value());
  EXPECT_FALSE(p.state.pending_apply);

  p.gui.key(keys::Backspace, true);
  p.frame();
  p.gui.key(keys::Backspace, false);
  p.frame();
  EXPECT_EQ(p.state.json_text, before);
  EXPECT_TRUE(p.state.pending_apply);
  EXPECT_EQ(p.repaint, 0.1);
}

// A text replaced from outside while the box has the focus (a project opened with Ctrl+O) is
// shown, the box keeps the focus, and its older copy is never written back: neither by the next
// keystroke nor by undoing it.
TEST(JsonEditorPanel, TextReplacedWhileFocusedTakesTheNextKeys) {
  PanelScene p;
  p.frame();
  p.click_into_box();
  ASSERT_TRUE(ImGui::IsAnyItemActive());
  p.gui.type_text("yy"); // an undo step of the older text
  p.frame();

  document::Project opened = document::Project::make_default();
  opened.floors_mut()[0].name = "Opened";
  opened.config_mut().floors[0].name = "Opened";
  p.state.sync_from_project(opened);
  const std::string replaced = p.state.json_text;
  p.frame();
  EXPECT_EQ(p.state.json_text, replaced);
  EXPECT_TRUE(ImGui::IsAnyItemActive());
  p.gui.type_text("x"); // the click left the cursor at the end
  p.frame();
  EXPECT_EQ(p.state.json_text, replaced + "x");
  EXPECT_TRUE(ImGui::IsAnyItemActive());
  for (int i = 0; i < 3; ++i) { // undo reaches back to the replaced text, not before it
    p.gui.ctrl(true);
    p.gui.key('Z', true);
    p.frame();
    p.gui.key('Z', false);
    p.gui.ctrl(false);
    p.frame();
  }
  EXPECT_EQ(p.state.json_text, replaced);
}

std::string clipboard;
const char* read_clipboard(void*) {
  return clipboard.c_str();
}

// Megabytes of garbage pasted into the box are validated and shown, and change nothing else.
TEST(JsonEditorPanel, PastedMegabytesAreValidatedAndDrawn) {
  PanelScene p;
  p.gui.io().GetClipboardTextFn = read_clipboard;
  clipboard.clear();
  for (int i = 0; i < 40'000; ++i)
    clipboard += "{\"k\xC3\xBC\": [1e999, \"\\\"\t, nul}\n";
  const document::Project before = p.project;
  p.frame();
  p.click_into_box();
  p.gui.ctrl(true);
  p.gui.key('V', true);
  p.frame();
  p.gui.key('V', false);
  p.gui.ctrl(false);
  p.frame();
  EXPECT_GT(p.state.json_text.size(), clipboard.size());
  EXPECT_TRUE(std::holds_alternative<Invalid>(p.state.validation));
  p.clock.advance(std::chrono::seconds(5));
  p.frame();
  EXPECT_EQ(p.project.floors(), before.floors());
  EXPECT_EQ(p.project.config(), before.config());
}

} // namespace
} // namespace plantora::ui::json_editor
