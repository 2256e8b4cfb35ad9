// Shortcuts from the queued key events of whole frames: every press and repeat once, in order,
// and the system clipboard read only for a paste that would happen.

#include "app_fixture.hpp"

namespace plantora::testing {
namespace {

namespace k = ui::keys;
using ui::KeyAction;
using ui::mods::Control;

class KeyEventsTest : public AppTest {
protected:
  KeyEventsTest() {
    app.clipboard.push_back(rect_element("room_1", "Room 1", 0, 0));
    shell.system_clipboard = "PLANTORA_ELEMENTS:1";
  }

  // Ctrl+`letter` pressed and released, queued without running frames.
  void queue_ctrl(char letter) {
    key(k::LeftControl, KeyAction::Press);
    key(letter, KeyAction::Press, Control);
    key(letter, KeyAction::Release, Control);
    key(k::LeftControl, KeyAction::Release, Control);
  }

  std::size_t elements() const { return app.project.current_floor().elements.size(); }
};

TEST_F(KeyEventsTest, ShortcutsSentTogetherAllRunInTheirOrder) {
  frame();
  queue_ctrl('V');
  queue_ctrl('V');
  queue_ctrl('Z');
  queue_ctrl('Z');
  queue_ctrl('Y');
  key('R', KeyAction::Press);
  key('R', KeyAction::Release);
  run_input();
  EXPECT_EQ(elements(), 1u);
  EXPECT_EQ(app.history.undo_stack().size(), 1u);
  EXPECT_EQ(app.history.redo_stack().size(), 1u);
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Rectangle);
}

TEST_F(KeyEventsTest, AHeldPasteFollowsTheSystemsRepeatsOnly) {
  frame();
  key(k::LeftControl, KeyAction::Press);
  key('V', KeyAction::Press, Control);
  // Two seconds with the keys held and the pointer moving: no repeat from the toolkit's timer.
  for (int i = 0; i < 120; ++i) {
    imgui.mouse_to(ImVec2(600.0f + static_cast<float>(i), 400.0f));
    frame();
  }
  EXPECT_EQ(elements(), 1u);
  for (int i = 0; i < 3; ++i)
    key('V', KeyAction::Repeat, Control);
  key('V', KeyAction::Release, Control);
  key(k::LeftControl, KeyAction::Release, Control);
  run_input();
  EXPECT_EQ(elements(), 4u);
  EXPECT_EQ(app.history.undo_stack().size(), 4u);
}

TEST_F(KeyEventsTest, TheSystemClipboardIsReadOnlyForAPasteThatWouldHappen) {
  frame();
  // A copy without selection, a paste in a text field: no paste, so no read.
  press('C', true);
  app.clipboard.clear();
  press('V', true);
  EXPECT_EQ(shell.clipboard_reads, 0);

  app.clipboard.push_back(rect_element("room_1", "Room 1", 0, 0));
  click("properties/floor_name");
  press('V', true);
  EXPECT_EQ(shell.clipboard_reads, 0);
  EXPECT_EQ(elements(), 0u);
  press(k::Escape);
  frame();

  // No text on the system clipboard (a picture, or nothing): nothing is pasted.
  click_at(ImVec2(600.0f, 400.0f));
  shell.system_clipboard.reset();
  press('V', true);
  EXPECT_EQ(shell.clipboard_reads, 1);
  EXPECT_EQ(elements(), 0u);
  shell.system_clipboard = "text from another program";
  press('V', true);
  EXPECT_EQ(shell.clipboard_reads, 2);
  EXPECT_EQ(elements(), 1u);
}

TEST_F(KeyEventsTest, TheKeyThatPrintsTheLetterIsTheShortcut) {
  frame();
  // QWERTZ: Z is printed on the key at the US position of Y, and Y on the key at Z.
  tap('Y', Control, 'Z');
  EXPECT_EQ(elements(), 0u);
  EXPECT_TRUE(app.history.undo_stack().empty());
  tap(k::Insert, ui::mods::Shift); // paste
  ASSERT_EQ(elements(), 1u);
  tap('Y', Control, 'Z');
  EXPECT_EQ(elements(), 0u);
  tap('Z', Control, 'Y');
  EXPECT_EQ(elements(), 1u);
}

} // namespace
} // namespace plantora::testing
