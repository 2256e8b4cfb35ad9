// The frame as a whole: bars, panels, keyboard, status expiry.

#include "app_fixture.hpp"

#include "ui/input/key_codes.hpp"

#include <chrono>

namespace plantora::testing {
namespace {

using namespace std::chrono_literals;
namespace k = ui::keys;

// The six status bar fields of a fresh start, with no status message; an active message adds a
// seventh field, so a test that sees this exact list again knows the message has gone.
std::vector<std::string> fresh_fields() {
  return {"Unsaved",      "Floor: Ground Floor", "Elements: 0",
          "Tool: Select", "No selection",        "Zoom: 100%"};
}

// The Select tool is the one highlighted at start, and the Grid and Snap toggles start switched
// on.
TEST_F(AppTest, FreshStartStatusBarAndToolbar) {
  frame();
  EXPECT_EQ(status_fields(), fresh_fields());
  EXPECT_TRUE(item("toolbar/Select").highlighted);
  EXPECT_FALSE(item("toolbar/Rectangle").highlighted);
  EXPECT_TRUE(item("toolbar/Grid").highlighted);
  EXPECT_TRUE(item("toolbar/Snap").highlighted);
}

// R is checked while still held, so the bars must already show the new tool in the frame that
// handled the press; the release at the end leaves no key down.
TEST_F(AppTest, ToolKeyShowsInBarsOfTheSameFrame) {
  frame();
  key(k::letter('R'), ui::KeyAction::Press);
  frame();
  EXPECT_TRUE(item("toolbar/Rectangle").highlighted);
  EXPECT_EQ(status_fields()[3], "Tool: Rectangle");
  key(k::letter('R'), ui::KeyAction::Release);
  frame();
}

TEST_F(AppTest, ClickingAToolButtonSwitchesTool) {
  frame();
  click("toolbar/Polygon");
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Polygon);
  EXPECT_TRUE(item("toolbar/Polygon").highlighted);
}

// The asserts imply a 1400 wide window: the properties panel takes 200 on the left, the
// configuration panel 350 on the right, and the canvas lies between the toolbar and the status
// bar. Closing the properties panel hands its width to the canvas, which then starts at 0.
TEST_F(AppTest, PanelsTakeTheirEdgesAndTheCanvasTheRest) {
  frame();
  const auto& canvas = item("canvas/area");
  const auto& config = item("configuration/panel");
  EXPECT_FLOAT_EQ(canvas.min_x, 200.0f);
  EXPECT_FLOAT_EQ(canvas.max_x, 1400.0f - 350.0f);
  EXPECT_FLOAT_EQ(config.max_x, 1400.0f);
  EXPECT_GT(canvas.min_y, item("toolbar/Select").max_y);
  EXPECT_LT(canvas.max_y, item("status/field").min_y);

  app.properties_panel_open = false;
  frame();
  EXPECT_FLOAT_EQ(item("canvas/area").min_x, 0.0f);
}

// Each side panel is resized by dragging its inner edge. Properties goes from 200 to about 320,
// then a drag to 40 stops at its minimum of 150. Configuration dragged from 1050 to 1300 would be
// 100 wide, so it stops at 250, leaving the canvas from 150 to 1150.
TEST_F(AppTest, SidePanelsResizeByTheirInnerEdgeWithinTheirMinimum) {
  frame();
  const float y = 400.0f;
  drag(ImVec2(200.0f, y), ImVec2(320.0f, y));
  EXPECT_NEAR(app.panel_widths.properties, 320.0f, 2.0f);
  drag(ImVec2(app.panel_widths.properties, y), ImVec2(40.0f, y));
  EXPECT_FLOAT_EQ(app.panel_widths.properties, 150.0f);
  drag(ImVec2(1400.0f - 350.0f, y), ImVec2(1300.0f, y));
  EXPECT_FLOAT_EQ(app.panel_widths.configuration, 250.0f);
  frame();
  EXPECT_FLOAT_EQ(item("canvas/area").min_x, 150.0f);
  EXPECT_FLOAT_EQ(item("canvas/area").max_x, 1400.0f - 250.0f);
}

// With the floor name field focused, R, V, Backspace and Delete go to the text. The tool, the
// element and the selection must all stay as they were.
TEST_F(AppTest, EditingKeysAreIgnoredWhileATextFieldHasFocus) {
  auto& floor = app.project.current_floor_mut();
  floor.elements.push_back(rect_element("room_1", "Room 1", 0, 0));
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1"};
  frame();
  click("properties/floor_name");
  for (int slot : {k::letter('R'), k::letter('V'), k::Backspace, k::Delete})
    press(slot);
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Select);
  EXPECT_EQ(app.project.current_floor().elements.size(), 1u);
  EXPECT_EQ(app.canvas.selected_id, "room_1");
}

// Frames that take no input leave the document untouched, so the steps that follow it (auto-save,
// the configuration text) have nothing to look at again; a typed floor name is still taken.
TEST_F(AppTest, FramesWithoutInputLeaveTheProjectsRevision) {
  app.project.current_floor_mut().elements.push_back(rect_element("room_1", "Room 1", 0, 0));
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1"};
  // The layers window is opened so that its drawing is also covered by the frames that must leave
  // the revision alone.
  app.layers_window_open = true;
  frame();
  const auto& area = item("canvas/area");
  // The pointer rests at the centre of the canvas. The first three frames let hover settle, and
  // only then is the revision taken for comparison.
  imgui.mouse_to(ImVec2((area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2));
  frames(3);
  const std::uint64_t revision = app.project.revision();
  frames(3);
  EXPECT_EQ(app.project.revision(), revision);
  click("properties/floor_name");
  press(k::letter('A'), /*ctrl=*/true);
  imgui.type_text("Attic");
  frame();
  EXPECT_EQ(app.project.current_floor().name, "Attic");
}

// Delete both removes the selected element and clears the selection.
TEST_F(AppTest, DeleteKeyRemovesTheSelectionAndUndoBringsItBack) {
  app.project.current_floor_mut().elements.push_back(rect_element("room_1", "Room 1", 0, 0));
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1"};
  frame();
  press(k::Delete);
  EXPECT_TRUE(app.project.current_floor().elements.empty());
  EXPECT_FALSE(app.canvas.selected_id);
  // Control is queued before Z, and Z carries the Control modifier, as a shell reports the chord.
  key(k::LeftControl, ui::KeyAction::Press);
  key(k::letter('Z'), ui::KeyAction::Press, ui::mods::Control);
  frame();
  // The undo shows in the status bar of the same frame.
  EXPECT_EQ(status_fields()[2], "Elements: 1");
}

// The app's own clipboard holds an element, but Ctrl+V pastes only when the system clipboard has
// text. An empty string pastes nothing, while any text, even from another program, lets the stored
// element be pasted.
TEST_F(AppTest, PasteKeyNeedsTextOnTheSystemClipboard) {
  app.clipboard.push_back(rect_element("room_1", "Room 1", 0, 0));
  frame();
  shell.system_clipboard = "";
  press(k::letter('V'), true);
  EXPECT_TRUE(app.project.current_floor().elements.empty());
  shell.system_clipboard = "text from another program";
  press(k::letter('V'), true);
  EXPECT_EQ(app.project.current_floor().elements.size(), 1u);
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Select);
  EXPECT_EQ(app.status->first, "Pasted 1 element(s)");
}

// The marker text reaches the shell's clipboard, the element is removed, and the cut is one undo
// step that restores it.
TEST_F(AppTest, CutPutsTheMarkerOnTheClipboardThenRemoves) {
  auto& floor = app.project.current_floor_mut();
  floor.elements.push_back(rect_element("room_1", "Room 1", 0, 0));
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1"};
  frame();
  press(k::letter('X'), true);
  EXPECT_EQ(shell.clipboard, std::vector<std::string>{"PLANTORA_ELEMENTS:1"});
  EXPECT_TRUE(app.project.current_floor().elements.empty());
  ASSERT_EQ(app.history.undo_stack().size(), 1u);
  app.perform_undo();
  EXPECT_EQ(app.project.current_floor().elements.size(), 1u);
}

// At 4.9 s the message is still the seventh field. At exactly 5 s it is gone from the bar and
// app.status is reset.
TEST_F(AppTest, StatusMessageLastsFiveSeconds) {
  app.set_status("Added new floor");
  clock.advance(4900ms);
  frame();
  ASSERT_EQ(status_fields().size(), 7u);
  EXPECT_EQ(item("status/message").text, "Added new floor");
  clock.advance(100ms);
  frame();
  EXPECT_EQ(status_fields(), fresh_fields());
  EXPECT_FALSE(app.status);
}

// A clock moved back 10 s gives a negative age, which does not count as expired, so the message
// stays.
TEST_F(AppTest, StatusMessageStaysWhileTheClockReadsEarlier) {
  app.set_status("Deleted floor");
  clock.advance(-10s);
  frame();
  EXPECT_TRUE(app.status);
  EXPECT_TRUE(probe.has("status/message"));
}

// A later set_status restarts the timer: "second" is still shown 4.9 s after it was set, although
// 7.9 s have passed since "first".
TEST_F(AppTest, NewerStatusMessageGetsAFullFiveSeconds) {
  app.set_status("first");
  clock.advance(3s);
  app.set_status("second");
  clock.advance(4900ms);
  frame();
  EXPECT_EQ(item("status/message").text, "second");
}

// Neither an active status message nor its expiry makes the app ask the shell for an immediate or
// a delayed repaint.
TEST_F(AppTest, NoRepaintIsRequestedByTheShellItself) {
  app.set_status("message");
  frames(3);
  EXPECT_EQ(shell.repaints, 0);
  EXPECT_TRUE(shell.delayed_repaints.empty());
}

} // namespace
} // namespace plantora::testing
