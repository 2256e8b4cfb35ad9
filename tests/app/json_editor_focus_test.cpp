// The configuration text box keeps the keyboard when its text is refilled from outside: keys
// typed afterwards land in the text and never reach the canvas.
#include "app_fixture.hpp"

#include <cctype>

namespace plantora::testing {
namespace {

class JsonEditorFocus : public AppTest {
protected:
  JsonEditorFocus() {
    floor().elements = {rect_element("room_1", "Room 1", 100, 100)};
    frame();
    app.canvas.selected_ids = {"room_1"};
    app.canvas.selected_id = "room_1";
    app.copy_selected(shell); // so that a paste reaching the canvas would show
    frame();
    click_at(ImVec2(1200, 500)); // inside the text box of the right panel
  }

  document::Floor& floor() { return app.project.current_floor_mut(); }
  const std::string& text() const { return app.json_editor.json_text; }
  bool box_has_keys() const { return ImGui::GetIO().WantTextInput; }

  // A key as the window shell reports it: the key itself and its character.
  void type(char c) {
    const char chars[2] = {c, '\0'};
    imgui.key(ui::keys::letter(static_cast<char>(std::toupper(c))), true);
    imgui.type_text(chars);
    frame();
    imgui.key(ui::keys::letter(static_cast<char>(std::toupper(c))), false);
    frame();
  }

  void expect_canvas_untouched() {
    EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Select);
    EXPECT_EQ(floor().elements.size(), 1u);
    ASSERT_TRUE(app.status.has_value());
    EXPECT_EQ(app.status->first, "Copied 1 element(s)");
  }
};

TEST_F(JsonEditorFocus, DeletedTextIsRefilledAndTheBoxKeepsTyping) {
  ASSERT_TRUE(box_has_keys());
  press(ui::keys::letter('A'), true);
  press(ui::keys::Delete);
  // The emptied text was refilled in the frame after the deletion.
  const std::string refilled = text();
  ASSERT_NE(refilled.find("\"poll_interval\""), std::string::npos);
  EXPECT_TRUE(box_has_keys());

  type('x');
  type('r');
  shell.system_clipboard = "PASTED";
  press(ui::keys::letter('V'), true);
  EXPECT_EQ(text(), "xrPASTED" + refilled); // the cursor stayed at the start
  EXPECT_TRUE(box_has_keys());
  expect_canvas_untouched();
}

TEST_F(JsonEditorFocus, AutoSyncWhileFocusedShowsTheNewTextAndTakesTheNextKey) {
  frame();
  ASSERT_TRUE(box_has_keys());
  const std::string before = text();
  std::get<drawing::Rect>(floor().elements[0].shape.kind).x += 300;
  frame();
  const std::string synced = text();
  ASSERT_NE(synced, before);
  EXPECT_TRUE(box_has_keys());

  type('q');
  EXPECT_EQ(text().size(), synced.size() + 1);
  EXPECT_EQ(std::erase(app.json_editor.json_text, 'q'), 1u);
  EXPECT_EQ(text(), synced);
  expect_canvas_untouched();
}

// Ctrl+letter sent as one burst, as remote desktops and automation tools send it, split into
// frames at every point; the modifier may be let go before or after the letter.
TEST_F(JsonEditorFocus, ChordsSentAsOneBurstReachTheBoxAtEveryFrameBoundary) {
  using ui::KeyAction;
  using ui::mods::Control;
  namespace k = ui::keys;
  const auto ev = [](int code, KeyAction action, int mods) {
    return ui::KeyEvent{code, action, mods, ui::layout_letter(nullptr, code)};
  };
  const auto chord = [&](char letter, bool control_up_first) {
    std::vector<ui::KeyEvent> burst{ev(k::LeftControl, KeyAction::Press, 0),
                                    ev(letter, KeyAction::Press, Control)};
    if (control_up_first) {
      burst.push_back(ev(k::LeftControl, KeyAction::Release, Control));
      burst.push_back(ev(letter, KeyAction::Release, 0));
    } else {
      burst.push_back(ev(letter, KeyAction::Release, Control));
      burst.push_back(ev(k::LeftControl, KeyAction::Release, 0));
    }
    return burst;
  };
  // The burst's first `split` events, one frame, the rest, and frames until nothing waits.
  const auto send = [&](const std::vector<ui::KeyEvent>& burst, std::size_t split) {
    for (std::size_t i = 0; i < burst.size(); ++i) {
      if (i == split)
        frame();
      input.push(burst[i]);
    }
    run_input();
  };
  const auto typed = [&](char c) {
    const int code = std::toupper(c);
    input.push(ev(code, KeyAction::Press, 0));
    input.push(ui::CharEvent{static_cast<char32_t>(c)});
    input.push(ev(code, KeyAction::Release, 0));
    run_input();
  };
  shell.system_clipboard = "PASTED";
  char next = 'a';
  for (const bool control_up_first : {true, false}) {
    for (std::size_t split = 0; split <= 4; ++split) {
      SCOPED_TRACE(::testing::Message()
                   << "split " << split << " control up first " << control_up_first);
      tap(k::End);
      clock.advance(std::chrono::milliseconds(200));
      frame();
      send(chord('A', control_up_first), split);
      typed(next);
      EXPECT_EQ(text(), std::string(1, next));
      send(chord('A', control_up_first), split);
      send(chord('V', control_up_first), split);
      EXPECT_EQ(text(), "PASTED");
      ++next;
    }
  }
  EXPECT_TRUE(box_has_keys());
  expect_canvas_untouched();
}

// On a French layout the key printed A sits in the US place of Q: that key selects all.
TEST_F(JsonEditorFocus, SelectAllFollowsThePrintedLetter) {
  const auto type_char = [&](char c) {
    input.push(ui::CharEvent{static_cast<char32_t>(c)});
    run_input();
  };
  const std::string before = text();
  tap('A', ui::mods::Control, 'Q'); // the key printed Q
  type_char('x');
  EXPECT_EQ(text().size(), before.size() + 1);
  tap('Q', ui::mods::Control, 'A');
  type_char('y');
  EXPECT_EQ(text(), "y");
}

} // namespace
} // namespace plantora::testing
