// The whole panel in a headless frame: it draws, takes typing, and holds the focus away from
// the canvas selection.
#include "ui/json_editor/json_editor_state.hpp"

#include "support/imgui_headless.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace plantora::ui::json_editor
