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

TEST(JsonEditorPanel, DrawsTakesTypingAndClearsThePrimarySelection) {
  testing::HeadlessImGui gui;
  util::TestClock clock;
  document::Project project = document::Project::make_default();
  JsonEditorState state;
  std::optional<std::string> selected = "room_1";
  std::optional<double> repaint;
  const auto frame = [&] {
    gui.frame([&] {
      ImGui::SetNextWindowPos({1000, 20});
      ImGui::SetNextWindowSize({380, 860});
      ImGui::Begin("Configuration");
      repaint = state.show(project, selected, clock);
      ImGui::End();
    });
  };
  frame();
  EXPECT_NE(state.json_text.find("\"ground\""), std::string::npos);
  EXPECT_EQ(state.validation, ValidationStatus(Valid{}));
  EXPECT_EQ(selected, "room_1");
  EXPECT_EQ(repaint, std::nullopt);

  gui.mouse_to({1100, 300}); // inside the text box
  gui.mouse_button(0, true);
  frame();
  gui.mouse_button(0, false);
  frame();
  EXPECT_EQ(selected, std::nullopt);

  const std::string before = state.json_text;
  gui.type_text("x");
  frame();
  EXPECT_NE(state.json_text, before);
  EXPECT_TRUE(std::holds_alternative<Invalid>(state.validation));
  EXPECT_TRUE(state.last_edit.has_value());
  EXPECT_FALSE(state.pending_apply);

  gui.key(keys::Backspace, true);
  frame();
  gui.key(keys::Backspace, false);
  frame();
  EXPECT_EQ(state.json_text, before);
  EXPECT_TRUE(state.pending_apply);
  EXPECT_EQ(repaint, 0.1);
}

// A text replaced from outside while the box has the focus (a project opened with Ctrl+O) is
// shown, and the box's older copy is not written back by the next keystroke.
TEST(JsonEditorPanel, TextReplacedWhileFocusedIsShownAndKept) {
  testing::HeadlessImGui gui;
  util::TestClock clock;
  document::Project project = document::Project::make_default();
  JsonEditorState state;
  std::optional<std::string> selected;
  const auto frame = [&] {
    gui.frame([&] {
      ImGui::SetNextWindowPos({1000, 20});
      ImGui::SetNextWindowSize({380, 860});
      ImGui::Begin("Configuration");
      state.show(project, selected, clock);
      ImGui::End();
    });
  };
  frame();
  gui.mouse_to({1100, 300});
  gui.mouse_button(0, true);
  frame();
  gui.mouse_button(0, false);
  frame();
  ASSERT_TRUE(ImGui::IsAnyItemActive());

  document::Project opened = document::Project::make_default();
  opened.floors[0].name = "Opened";
  opened.config.floors[0].name = "Opened";
  state.sync_from_project(opened);
  const std::string replaced = state.json_text;
  frame();
  gui.type_text("x");
  frame();
  EXPECT_EQ(state.json_text, replaced);
  EXPECT_NE(state.json_text.find("Opened"), std::string::npos);
}

} // namespace
} // namespace plantora::ui::json_editor

namespace plantora::ui::json_editor {
namespace {

std::string clipboard;
const char* read_clipboard(void*) {
  return clipboard.c_str();
}

// Megabytes of garbage pasted into the box are validated and shown, and change nothing else.
TEST(JsonEditorPanel, PastedMegabytesAreValidatedAndDrawn) {
  testing::HeadlessImGui gui;
  gui.io().GetClipboardTextFn = read_clipboard;
  clipboard.clear();
  for (int i = 0; i < 40'000; ++i)
    clipboard += "{\"k\xC3\xBC\": [1e999, \"\\\"\t, nul}\n";
  util::TestClock clock;
  document::Project project = document::Project::make_default();
  const document::Project before = project;
  JsonEditorState state;
  std::optional<std::string> selected;
  const auto frame = [&] {
    gui.frame([&] {
      ImGui::SetNextWindowPos({1000, 20});
      ImGui::SetNextWindowSize({380, 860});
      ImGui::Begin("Configuration");
      state.show(project, selected, clock);
      ImGui::End();
    });
  };
  frame();
  gui.mouse_to({1100, 300});
  gui.mouse_button(0, true);
  frame();
  gui.mouse_button(0, false);
  frame();
  gui.ctrl(true);
  gui.key('V', true);
  frame();
  gui.key('V', false);
  gui.ctrl(false);
  frame();
  EXPECT_GT(state.json_text.size(), clipboard.size());
  EXPECT_TRUE(std::holds_alternative<Invalid>(state.validation));
  clock.advance(std::chrono::seconds(5));
  frame();
  EXPECT_EQ(project.floors, before.floors);
  EXPECT_EQ(project.config, before.config);
}

} // namespace
} // namespace plantora::ui::json_editor
