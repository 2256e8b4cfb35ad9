/*
 * Tests of the Edit commands: copy and paste, delete, undo and redo across floors, lock, unlock,
 * group and ungroup, their keyboard shortcuts, and the selection predicates. Each test fills the
 * current floor and the selection through the fixture helpers. It then either calls the app's
 * commands directly or drives frames and key taps. Afterwards it checks the floor's elements, the
 * status text, the selection and the undo stack.
 */
#include "app/floor_commands.hpp"
#include "app_fixture.hpp"

#include <cctype>
#include <chrono>
#include <set>

namespace plantora::testing {
namespace {

class EditCommands : public AppTest {
protected:
  document::Floor& floor() { return app.project.current_floor_mut(); }
  // Sets both the id set and the single selected id, taking the latter from the first listed id,
  // so at least one id must be given.
  void select(std::initializer_list<std::string> ids) {
    app.canvas.selected_ids = ids;
    app.canvas.selected_id = *ids.begin();
  }
};

// Pasting shifts each copy by 20 in x and y, so room_1 at (0, 0) comes back at (20, 20). Each copy
// gets the next free room number and a " (copy)" suffix, and each becomes its own undo entry.
TEST_F(EditCommands, CopyThenPasteMakesNumberedOffsetSelectedUndoableCopies) {
  floor().elements = {rect_element("room_1", "Room 1", 0, 0),
                      rect_element("room_2", "Room 2", 100, 0)};
  select({"room_1", "room_2"});
  app.copy_selected(shell);
  EXPECT_EQ(shell.clipboard, std::vector<std::string>{"PLANTORA_ELEMENTS:2"});
  EXPECT_EQ(app.status->first, "Copied 2 element(s)");

  app.paste();
  EXPECT_EQ(app.status->first, "Pasted 2 element(s)");
  ASSERT_EQ(floor().elements.size(), 4u);
  std::set<std::string> ids;
  // Copies are appended after the originals, but their order among themselves is not assumed, so
  // the original is found by name.
  for (std::size_t i = 2; i < 4; ++i) {
    const auto& copy = floor().elements[i];
    ids.insert(copy.id);
    EXPECT_TRUE(copy.name.ends_with(" (copy)"));
    const auto* original = &floor().elements[copy.name.starts_with("Room 1") ? 0 : 1];
    const auto& r = std::get<drawing::Rect>(copy.shape.kind);
    const auto& o = std::get<drawing::Rect>(original->shape.kind);
    EXPECT_EQ(r, (drawing::Rect{o.x + 20, o.y + 20, o.width, o.height}));
  }
  // The new ids follow the highest existing number: after room_1 and room_2 come room_3 and
  // room_4.
  EXPECT_EQ(ids, (std::set<std::string>{"room_3", "room_4"}));
  EXPECT_EQ(app.canvas.selected_ids, (std::unordered_set<std::string>{"room_3", "room_4"}));
  EXPECT_EQ(app.canvas.selected_id, floor().elements.back().id);
  // One paste of two elements leaves two undo entries, and undoing both restores the two
  // originals.
  ASSERT_EQ(app.history.undo_stack().size(), 2u);
  app.perform_undo();
  app.perform_undo();
  EXPECT_EQ(floor().elements.size(), 2u);
}

// The offset is taken from the clipboard, not from the previous paste, so both copies of room_1 at
// (5, 5) land at (25, 25) with identical shapes.
TEST_F(EditCommands, PastingTwiceStacksTheSecondSetOnTheFirst) {
  floor().elements = {rect_element("room_1", "Room 1", 5, 5)};
  select({"room_1"});
  app.copy_selected(shell);
  app.paste();
  app.paste();
  ASSERT_EQ(floor().elements.size(), 3u);
  EXPECT_EQ(floor().elements[1].shape, floor().elements[2].shape);
  EXPECT_EQ(floor().elements[1].id, "room_2");
  EXPECT_EQ(floor().elements[2].id, "room_3");
}

// Only selected_id is set while the id set stays empty, so copy finds nothing: it clears the app
// clipboard, leaves the shell clipboard alone and sets no status.
TEST_F(EditCommands, CopyWithoutSelectedSetEmptiesTheClipboardSilently) {
  floor().elements = {rect_element("room_1", "Room 1", 0, 0)};
  app.clipboard = floor().elements;
  app.canvas.selected_id = "room_1";
  app.copy_selected(shell);
  EXPECT_TRUE(app.clipboard.empty());
  EXPECT_TRUE(shell.clipboard.empty());
  EXPECT_FALSE(app.status);
}

// Both line ends move by 20, (0,0)-(10,0) becoming (20,20)-(30,20). The source id line_x is
// dropped for the first free room id on the empty floor.
TEST_F(EditCommands, PastedLineMovesBothEndsAndGetsARoomId) {
  drawing::Element line;
  line.id = "line_x";
  line.name = "Wall";
  line.shape = drawing::Line{{0, 0}, {10, 0}};
  app.clipboard = {line};
  app.paste();
  const auto& pasted = floor().elements.back();
  EXPECT_EQ(pasted.shape, drawing::Shape(drawing::Line{{20, 20}, {30, 20}}));
  EXPECT_EQ(pasted.id, "room_1");
}

// Locking does not protect from delete, and the deletion clears the selection. Undo appends room_1
// at the end rather than back at index 0.
TEST_F(EditCommands, DeleteRemovesLockedElementsAndUndoAppendsThem) {
  floor().elements = {rect_element("room_1", "Room 1", 0, 0),
                      rect_element("room_2", "Room 2", 0, 0)};
  floor().elements[0].locked = true;
  select({"room_1"});
  app.delete_selected();
  ASSERT_EQ(floor().elements.size(), 1u);
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.canvas.selected_ids.empty());
  EXPECT_FALSE(app.status);
  app.perform_undo();
  EXPECT_EQ(floor().elements.back().id, "room_1");
}

// Floor 2 also holds a room_1, so the undo must use the paste's own floor, not the current one or
// the id alone.
TEST_F(EditCommands, UndoActsOnTheFloorTheActionWasMadeOn) {
  app.clipboard = {rect_element("room_1", "Room 1", 0, 0)};
  app.paste();
  app.project.floors_mut().emplace_back("floor_2", "Floor 2");
  app.project.floors_mut()[1].elements = {rect_element("room_1", "Other", 0, 0)};
  app.project.selected_floor_index = 1;
  app.perform_undo();
  EXPECT_TRUE(app.project.floors()[0].elements.empty());
  EXPECT_EQ(app.project.floors()[1].elements.size(), 1u);
}

// With the ground floor shown, Ctrl+Z and Ctrl+Y of an edit made on floor 2 show floor 2 first.
// A drag under way on the floor shown ends there first and is the edit undone.
TEST_F(EditCommands, UndoAndRedoShowTheFloorTheyChange) {
  floor().elements = {rect_element("room_1", "Hall", 100, 100, 200, 150)};
  app::add_floor(app.project);
  app.clipboard = {rect_element("room_1", "Attic", 0, 0)};
  app.paste(); // room_1 of floor 2
  const auto& floors = app.project.floors();
  // Resets to the ground floor with room_1 selected and runs a frame, so each shortcut starts from
  // floor 0.
  const auto show_ground = [&] {
    app.project.selected_floor_index = 0;
    select({"room_1"});
    frame();
  };
  show_ground();
  // The undone paste was on floor 2, so undo switches to it and clears the ground-floor selection.
  tap('Z', ui::mods::Control);
  EXPECT_EQ(app.project.selected_floor_index, 1u);
  EXPECT_TRUE(floors[1].elements.empty());
  EXPECT_EQ(floors[0].elements.size(), 1u);
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.canvas.selected_ids.empty());

  show_ground();
  tap('Y', ui::mods::Control);
  EXPECT_EQ(app.project.selected_floor_index, 1u);
  ASSERT_EQ(floors[1].elements.size(), 1u);
  EXPECT_EQ(floors[1].elements[0].name, "Attic (copy)");

  show_ground();
  // Document to screen: origin plus coordinate times scale.
  const auto screen = [&](float x, float y) {
    return ImVec2(app.canvas.origin.x + x * app.canvas.scale,
                  app.canvas.origin.y + y * app.canvas.scale);
  };
  // Presses inside Hall, whose x runs 100 to 300, then moves 40 units in four steps so the drag
  // shifts the rectangle.
  imgui.mouse_to(screen(150, 150));
  frame();
  imgui.mouse_button(0, true);
  frame();
  for (int i = 1; i <= 4; ++i) {
    imgui.mouse_to(screen(150.0f + 10.0f * static_cast<float>(i), 150));
    frame();
  }
  ASSERT_GT(std::get<drawing::Rect>(floors[0].elements[0].shape.kind).x, 100.0f);
  // Undo mid-drag ends the drag and reverts it on floor 0, restoring Hall at (100, 100) and
  // leaving floor 2 untouched.
  tap('Z', ui::mods::Control); // the button still held
  EXPECT_EQ(app.project.selected_floor_index, 0u);
  EXPECT_EQ(floors[0].elements[0], rect_element("room_1", "Hall", 100, 100, 200, 150));
  EXPECT_EQ(floors[1].elements.size(), 1u);
  // Releasing the button after that undo does not move Hall again.
  imgui.mouse_button(0, false);
  frame();
  EXPECT_EQ(floors[0].elements[0], rect_element("room_1", "Hall", 100, 100, 200, 150));
  // The next undo is the paste redone on floor 2, so the view switches back to floor 2.
  tap('Z', ui::mods::Control);
  EXPECT_EQ(app.project.selected_floor_index, 1u);
  EXPECT_TRUE(floors[1].elements.empty());
}

TEST_F(EditCommands, LockUnlockGroupUngroupStatusTexts) {
  floor().elements = {rect_element("room_1", "A", 0, 0), rect_element("room_2", "B", 0, 0),
                      rect_element("room_3", "C", 0, 0)};
  // The ghost id has no element, so lock reports 2 found elements, while group below counts all 3
  // ids.
  select({"room_1", "room_2", "ghost"});
  app.lock_selected(true);
  EXPECT_EQ(app.status->first, "Locked 2 element(s)");
  // A repeat lock still reports 2: the count is of selected elements found, not of ones changed.
  app.lock_selected(true);
  EXPECT_EQ(app.status->first, "Locked 2 element(s)");
  app.lock_selected(false);
  EXPECT_EQ(app.status->first, "Unlocked 2 element(s)");

  app.group_selected();
  // Counts the ids, also one that no element has.
  EXPECT_EQ(app.status->first, "Grouped 3 elements");
  ASSERT_TRUE(floor().elements[0].group_id);
  EXPECT_EQ(floor().elements[0].group_id, floor().elements[1].group_id);
  EXPECT_FALSE(floor().elements[2].group_id);

  // With room_2's group removed, ungroup reports only the one element that still had a group.
  floor().elements[1].group_id.reset();
  app.ungroup_selected();
  EXPECT_EQ(app.status->first, "Ungrouped 1 element(s)");
  // None of these lock and group commands left an undo entry.
  EXPECT_TRUE(app.history.undo_stack().empty());
}

// Ctrl+L, Ctrl+Shift+L, Ctrl+G and Ctrl+Shift+G run their Edit menu items, and only while the
// item would be enabled.
TEST_F(EditCommands, TheMenusShortcutsRunTheirCommandsWhileTheItemIsEnabled) {
  namespace m = ui::mods;
  floor().elements = {rect_element("room_1", "A", 0, 0), rect_element("room_2", "B", 0, 0)};
  select({"room_1", "room_2"});
  frame();
  tap('L', m::Control);
  EXPECT_TRUE(floor().elements[0].locked && floor().elements[1].locked);
  EXPECT_EQ(app.status->first, "Locked 2 element(s)");
  app.status.reset();
  // With every selected element locked, the disabled menu item does not run, so no status appears.
  tap('L', m::Control); // all locked: the item is disabled
  EXPECT_FALSE(app.status);
  tap('L', m::Control | m::Shift);
  EXPECT_FALSE(floor().elements[0].locked || floor().elements[1].locked);
  EXPECT_EQ(app.status->first, "Unlocked 2 element(s)");

  tap('G', m::Control);
  EXPECT_EQ(app.status->first, "Grouped 2 elements");
  ASSERT_TRUE(floor().elements[0].group_id);
  tap('G', m::Control | m::Shift);
  EXPECT_EQ(app.status->first, "Ungrouped 2 element(s)");
  EXPECT_FALSE(floor().elements[0].group_id || floor().elements[1].group_id);

  app.status.reset();
  select({"room_1"});
  tap('G', m::Control); // one element: the item is disabled
  tap('G', m::Control | m::Shift);
  EXPECT_FALSE(app.status);
  EXPECT_FALSE(floor().elements[0].group_id);
}

// A real app, built without the fixture's UUID source, must produce a lowercase version-4 UUID. It
// has 36 characters, hyphens at 8, 13, 18 and 23, '4' at 14, and one of 8, 9, a or b at 19.
TEST_F(EditCommands, GroupIdsAreSystemUuids) {
  app::PlantoraApp real(app::AppEnvironment{.clock = &clock, .recent_files_path = {}});
  auto& f = real.project.current_floor_mut();
  f.elements = {rect_element("a", "A", 0, 0), rect_element("b", "B", 0, 0)};
  real.canvas.selected_ids = {"a", "b"};
  real.group_selected();
  const std::string& id = *f.elements[0].group_id;
  ASSERT_EQ(id.size(), 36u) << id;
  for (std::size_t k = 0; k < id.size(); ++k) {
    if (k == 8 || k == 13 || k == 18 || k == 23)
      EXPECT_EQ(id[k], '-') << id;
    else
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[k])) && !std::isupper(id[k])) << id;
  }
  EXPECT_EQ(id[14], '4') << id;
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
}

// Grouping a single element does nothing. With an empty selection, lock and ungroup do nothing,
// and redo on an empty history sets no status either.
TEST_F(EditCommands, GroupOfOneAndEmptySelectionsDoNothing) {
  floor().elements = {rect_element("room_1", "A", 0, 0)};
  select({"room_1"});
  app.group_selected();
  EXPECT_FALSE(floor().elements[0].group_id);
  app.canvas.selected_ids.clear();
  app.lock_selected(true);
  app.ungroup_selected();
  app.perform_redo();
  EXPECT_FALSE(app.status);
  EXPECT_FALSE(floor().elements[0].locked);
}

// The predicates read only selected_ids, so the locked, grouped room_2 counts only once it is
// selected.
TEST_F(EditCommands, PredicatesFollowTheSelectedElements) {
  floor().elements = {rect_element("room_1", "A", 0, 0), rect_element("room_2", "B", 0, 0)};
  floor().elements[1].locked = true;
  floor().elements[1].group_id = "g";
  app.canvas.selected_ids = {"room_1"};
  EXPECT_FALSE(app.any_selected_locked());
  EXPECT_TRUE(app.any_selected_unlocked());
  EXPECT_FALSE(app.any_selected_grouped());
  app.canvas.selected_ids = {"room_1", "room_2"};
  EXPECT_TRUE(app.any_selected_locked());
  EXPECT_TRUE(app.any_selected_grouped());
}

} // namespace
} // namespace plantora::testing
