// A selection belongs to the floor it was made on: every floor numbers its rooms from room_1, so
// ids picked on one floor name other rooms on the next.

#include "app/floor_commands.hpp"
#include "document/svj.hpp"
#include "files_fixture.hpp"

namespace plantora::testing {
namespace {

// A configuration whose first floor is the ground floor, which applied makes it current.
constexpr const char* GROUND_FIRST =
    R"({"floors": [{"id": "ground", "name": "Ground Floor", "svg_path": "", "rooms": {}}]})";

class SelectionFloor : public FilesAppTest {
protected:
  // Floors ground, floor_2 and floor_3, each with its own room_1 and room_2.
  SelectionFloor() {
    app::add_floor(app.project);
    app::add_floor(app.project);
    for (auto& f : app.project.floors_mut())
      f.elements = {rect_element("room_1", f.name + " 1", 100, 100),
                    rect_element("room_2", f.name + " 2", 300, 100)};
    app.project.selected_floor_index = 0;
  }

  std::size_t element_count() const {
    std::size_t n = 0;
    for (const auto& f : app.project.floors())
      n += f.elements.size();
    return n;
  }

  void select_both() {
    app.canvas.selected_ids = {"room_1", "room_2"};
    app.canvas.selected_id = "room_1";
  }

  void click_floor_option(const std::string& name) {
    click("properties/floor_combo");
    frame();
    for (const auto& i : probe.items)
      if (i.id == "properties/floor_option" && i.text == name)
        return click_at(ImVec2(i.center_x(), i.center_y()));
    ADD_FAILURE() << "no floor option " << name;
  }
};

enum class Change { DropDown, Plus, MinusOfAMiddleFloor, UndoOnAnotherFloor, Apply, New, Open };

class EveryFloorChange : public SelectionFloor, public ::testing::WithParamInterface<Change> {};

// And the points of a polygon and a path begun there, which would be finished on the new floor.
TEST_P(EveryFloorChange, EmptiesTheSelectionAndThePointsBeingDrawn) {
  const std::filesystem::path file = dir() / "opened.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  app.project.selected_floor_index = GetParam() == Change::MinusOfAMiddleFloor ? 1 : 2;
  frame();
  select_both();
  app.canvas.polygon_points = {{100, 100}, {200, 100}, {200, 200}};
  app.canvas.drawing_polygon = true;
  app.canvas.bezier_points = {{100, 100}, {150, 50}, {200, 50}, {250, 100}};
  app.canvas.drawing_bezier = true;
  switch (GetParam()) {
  case Change::DropDown:
    click_floor_option("Floor 2");
    break;
  case Change::Plus:
    click("properties/+");
    break;
  case Change::MinusOfAMiddleFloor: // the floor after it takes its place and index
    click("properties/-");
    break;
  case Change::UndoOnAnotherFloor:
    app.history.push(drawing::Action::add(rect_element("room_9", "New", 0, 0), "ground"));
    tap('Z', ui::mods::Control);
    break;
  case Change::Apply: // the first configuration floor becomes current
    app.json_editor.json_text = GROUND_FIRST;
    app.json_editor.apply_to_canvas(app.project);
    break;
  case Change::New:
    app.new_project();
    break;
  case Change::Open:
    app.open_project_from_path(file);
    break;
  }
  frame();
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.canvas.selected_ids.empty());
  EXPECT_TRUE(app.canvas.polygon_points.empty());
  EXPECT_FALSE(app.canvas.drawing_polygon);
  EXPECT_TRUE(app.canvas.bezier_points.empty());
  EXPECT_FALSE(app.canvas.drawing_bezier);
  // The floor now shown has rooms of the same ids: none of them is deleted.
  app.project.current_floor_mut().elements = {rect_element("room_1", "Shown 1", 100, 100),
                                              rect_element("room_2", "Shown 2", 300, 100)};
  frame();
  const std::size_t before = element_count();
  app.canvas.selected_id = "room_1"; // as after drawing a room: the primary only
  tap(ui::keys::Delete);
  EXPECT_EQ(element_count(), before);
}

std::string change_name(const ::testing::TestParamInfo<Change>& info) {
  static const char* const names[] = {
      "DropDown", "Plus", "MinusOfAMiddleFloor", "UndoOnAnotherFloor", "Apply", "New", "Open"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(SelectionFloor, EveryFloorChange,
                         ::testing::Values(Change::DropDown, Change::Plus,
                                           Change::MinusOfAMiddleFloor, Change::UndoOnAnotherFloor,
                                           Change::Apply, Change::New, Change::Open),
                         change_name);

// The same floor chosen again keeps the set, as it keeps the floor.
TEST_F(SelectionFloor, ChoosingTheCurrentFloorKeepsTheSet) {
  frame();
  select_both();
  click_floor_option("Ground Floor");
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_EQ(app.canvas.selected_ids.size(), 2u);
}

// A configuration applied mid-drag that makes another floor current ends the drag on the floor
// it began on; the room of the same id on the new floor stays where it was.
TEST_F(SelectionFloor, ADragEndsOnItsOwnFloorWhenAnotherBecomesCurrent) {
  app.project.selected_floor_index = 1;
  frame();
  imgui.mouse_to(canvas_screen(110, 110));
  frame();
  imgui.mouse_button(0, true);
  frame();
  imgui.mouse_to(canvas_screen(170, 110));
  frame();
  app.json_editor.json_text = GROUND_FIRST;
  app.json_editor.apply_to_canvas(app.project);
  imgui.mouse_to(canvas_screen(190, 110));
  frame();
  imgui.mouse_button(0, false);
  frame();
  const auto& floors = app.project.floors();
  EXPECT_EQ(app.project.selected_floor_index, 0u);
  EXPECT_EQ(floors[0].elements[0], rect_element("room_1", "Ground Floor 1", 100, 100));
  const float moved = std::get<drawing::Rect>(floors[1].elements[0].shape.kind).x;
  EXPECT_GT(moved, 100.0f);
  ASSERT_EQ(app.history.undo_stack().size(), 1u);
  EXPECT_EQ(app.history.undo_stack()[0].floor_id, "floor_2");
  EXPECT_EQ(app.canvas.drag_mode, ui::DragMode::Idle);
}

} // namespace
} // namespace plantora::testing
