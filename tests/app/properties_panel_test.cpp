/*
 * Exercises the properties panel and the floor commands behind it. Plus and minus add and delete a
 * floor in both the project and its configuration, so that the two lists stay paired by id. Some
 * tests call add_floor and delete_current_floor on a bare project with a history. Others click the
 * panel in the running app, where deleting a floor also clears the selection, the drawing state,
 * and that floor's history entries and sensor values. The remaining tests check the id field's
 * live renaming, the stroke clamp, field alignment, scrolling in a low window, and typed numbers
 * that are rejected.
 */
#include "app/floor_commands.hpp"
#include "app_fixture.hpp"

#include "ui/input/key_codes.hpp"

namespace plantora::testing {
namespace {

// Lists the drawing's floor ids in order; compared with config_ids, it shows that each floor keeps
// its configuration partner at the same position.
std::vector<std::string> floor_ids(const document::Project& p) {
  std::vector<std::string> ids;
  for (const auto& f : p.floors())
    ids.push_back(f.id);
  return ids;
}
std::vector<std::string> config_ids(const document::Project& p) {
  std::vector<std::string> ids;
  for (const auto& f : p.config().floors)
    ids.push_back(f.id);
  return ids;
}

// With one floor, minus is off because the last floor cannot be deleted, and no element is
// selected yet.
TEST_F(AppTest, FreshPanelShowsGroundFloorAndNoSelection) {
  frame();
  EXPECT_EQ(item("properties/floor_combo").text, "Ground Floor");
  EXPECT_FALSE(item("properties/-").enabled);
  EXPECT_TRUE(item("properties/+").enabled);
  EXPECT_TRUE(probe.has("properties/no_selection"));
  EXPECT_TRUE(probe.has("properties/Sensors"));
}

TEST_F(AppTest, PlusAddsAPairedFloorAndMakesItCurrent) {
  frame();
  // Plus names the floor from the new count, gives its configuration an SVG path under ./floors,
  // and makes it current.
  click("properties/+");
  EXPECT_EQ(floor_ids(app.project), (std::vector<std::string>{"ground", "floor_2"}));
  EXPECT_EQ(config_ids(app.project), floor_ids(app.project));
  EXPECT_EQ(app.project.current_floor().name, "Floor 2");
  EXPECT_EQ(app.project.config().floors[1].svg_path, "./floors/floor_2.svg");
  EXPECT_EQ(app.status->first, "Added new floor");
  EXPECT_TRUE(item("properties/-").enabled);
}

// After two adds the floors are ground, floor_2 and floor_3; deleting index 1 removes floor_2, and
// floor_3, now at index 1, becomes current.
TEST(FloorCommands, DeleteKeepsPairsAndPlusSkipsTakenIds) {
  auto p = document::Project::make_default();
  drawing::History history;
  app::add_floor(p);
  app::add_floor(p);
  p.selected_floor_index = 1;
  ASSERT_TRUE(app::delete_current_floor(p, history));
  EXPECT_EQ(floor_ids(p), (std::vector<std::string>{"ground", "floor_3"}));
  EXPECT_EQ(config_ids(p), floor_ids(p));
  EXPECT_EQ(p.current_floor().id, "floor_3");
  // Three floors would make floor_3 again; it is taken, so the count goes on.
  app::add_floor(p);
  EXPECT_EQ(p.current_floor().id, "floor_4");
  EXPECT_EQ(p.current_floor().name, "Floor 4");
  // Deleting the last floor makes the new last one current.
  ASSERT_TRUE(app::delete_current_floor(p, history));
  EXPECT_EQ(p.current_floor().id, "floor_3");
  ASSERT_TRUE(app::delete_current_floor(p, history));
  // Only ground is left and the last floor is never deleted, so the call reports false.
  EXPECT_FALSE(app::delete_current_floor(p, history));
  EXPECT_EQ(floor_ids(p), std::vector<std::string>{"ground"});
}

// With the configuration list emptied, no configuration floor sits at the deleted position; the
// floor still goes, and the selection falls back to index 0.
TEST(FloorCommands, DeleteWithoutAConfigurationFloorAtThatPosition) {
  auto p = document::Project::make_default();
  drawing::History history;
  app::add_floor(p);
  p.config_mut().floors.clear();
  ASSERT_TRUE(app::delete_current_floor(p, history));
  EXPECT_EQ(p.selected_floor_index, 0u);
}

// Unlike the bare command, the panel's minus also drops the selected ids, even ones that name no
// element, and sets the status line.
TEST_F(AppTest, MinusFromTheUiClearsTheSelection) {
  app::add_floor(app.project);
  app.canvas.selected_id = "x";
  app.canvas.selected_ids = {"x"};
  frame();
  click("properties/-");
  EXPECT_EQ(app.project.floors().size(), 1u);
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.canvas.selected_ids.empty());
  EXPECT_EQ(app.status->first, "Deleted floor");
}

// One command takes the floor with all that belongs to it, without waiting for a frame.
TEST_F(AppTest, DeletingTheCurrentFloorTakesAllThatBelongsToIt) {
  app::add_floor(app.project); // floor_2, current
  // Both actions touch an element called room_1, one on each floor, so only floor_id tells them
  // apart.
  app.history.push(drawing::Action::add(rect_element("room_1", "Attic", 0, 0), "floor_2"));
  app.history.push(drawing::Action::add(rect_element("room_1", "Hall", 0, 0), "ground"));
  {
    // The sensor map is guarded by its own mutex, so it is written and read only while that mutex
    // is held.
    std::lock_guard lock(app.preview.sensor_values->mutex);
    for (const char* floor : {"ground", "floor_2"})
      app.preview.sensor_values->floors[floor]["room_1"]["temperature"] =
          preview::SensorValue::reading(21.5, "C");
  }
  frame();
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1"};
  app.canvas.polygon_points = {{0, 0}, {10, 0}};
  app.canvas.drawing_polygon = true;

  // A single call, with no frame in between, must drop floor_2's history action, its sensor
  // readings, the selection and the unfinished polygon, while keeping ground's entries.
  app.delete_current_floor();
  EXPECT_EQ(floor_ids(app.project), std::vector<std::string>{"ground"});
  EXPECT_EQ(config_ids(app.project), floor_ids(app.project));
  ASSERT_EQ(app.history.undo_stack().size(), 1u);
  EXPECT_EQ(app.history.undo_stack()[0].floor_id, "ground");
  {
    std::lock_guard lock(app.preview.sensor_values->mutex);
    EXPECT_FALSE(app.preview.sensor_values->floors.contains("floor_2"));
    EXPECT_TRUE(app.preview.sensor_values->floors.contains("ground"));
  }
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.canvas.selected_ids.empty());
  EXPECT_TRUE(app.canvas.polygon_points.empty());
  EXPECT_EQ(app.status->first, "Deleted floor");
  // With one floor left, nothing goes.
  app.delete_current_floor();
  EXPECT_EQ(floor_ids(app.project), std::vector<std::string>{"ground"});
}

TEST_F(AppTest, ChoosingAFloorEvenTheCurrentOneClearsThePrimary) {
  // add_floor makes Floor 2 current, so picking Ground Floor moves the index back to 0.
  app::add_floor(app.project);
  app.canvas.selected_id = "x";
  frame();
  click("properties/floor_combo");
  // A frame after the click draws the open combo's options.
  frame();
  const auto options = probe.texts_with_prefix("properties/floor_option");
  ASSERT_EQ(options, (std::vector<std::string>{"Ground Floor", "Floor 2"}));
  // All options share one id, so the Ground Floor entry is found by its text; the first probed
  // item only seeds the pointer.
  const auto* ground = &probe.items[0];
  for (const auto& i : probe.items)
    if (i.id == "properties/floor_option" && i.text == "Ground Floor")
      ground = &i;
  click_at(ImVec2(ground->center_x(), ground->center_y()));
  EXPECT_EQ(app.project.selected_floor_index, 0u);
  EXPECT_FALSE(app.canvas.selected_id);
}

TEST_F(AppTest, StrokeIsClampedAsSoonAsTheEditorShows) {
  auto e = rect_element("room_1", "Room 1", 0, 0);
  // Strokes are kept between 0 and 10: 12 is cut to 10 when the rectangle's editor is first drawn,
  // and -3 becomes 0 for the polygon, whose shape has no size fields.
  e.style.stroke_width = 12.0f;
  drawing::Element poly;
  poly.id = "poly";
  poly.shape = drawing::Polygon{{{0, 0}, {1, 0}, {0, 1}}};
  poly.style.stroke_width = -3.0f;
  app.project.current_floor_mut().elements = {e, poly};
  app.canvas.selected_id = "room_1";
  frame();
  EXPECT_EQ(app.project.current_floor().elements[0].style.stroke_width, 10.0f);
  EXPECT_TRUE(probe.has("properties/W:"));
  app.canvas.selected_id = "poly";
  frame();
  EXPECT_EQ(app.project.current_floor().elements[1].style.stroke_width, 0.0f);
  EXPECT_TRUE(probe.has("properties/not_editable"));
  EXPECT_FALSE(probe.has("properties/W:"));
  // The label wraps inside the panel instead of running past its edge.
  const auto& label = item("properties/not_editable");
  // The label stays within the panel width and is taller than one line of text.
  EXPECT_LE(label.max_x, app.panel_widths.properties);
  EXPECT_GT(label.max_y - label.min_y, ImGui::GetTextLineHeight());
}

// The selection follows the typed id, so the editors and the focus stay for the whole word; the
// tool letters in it ("h" is Pan) go to the field, not to the canvas.
TEST_F(AppTest, TypingAWordIntoTheIdFieldKeepsTheEditorsAndTheSelection) {
  app.project.current_floor_mut().elements = {rect_element("room_1", "Room 1", 0, 0),
                                              rect_element("other", "Other", 100, 0)};
  app.canvas.selected_id = "room_1";
  app.canvas.selected_ids = {"room_1", "other"};
  frame();
  click("properties/ID:");
  // Ctrl+A selects the field's text, so the typed word replaces room_1.
  press(ui::keys::letter('A'), /*ctrl=*/true);
  // One letter is typed per frame, so the element, the selection and the field are renamed after
  // each letter while the field keeps focus.
  for (const char* c : {"k", "i", "t", "c", "h", "e", "n"}) {
    imgui.type_text(c);
    frame();
  }
  frame();
  const auto& e = app.project.current_floor().elements[0];
  EXPECT_EQ(e.id, "kitchen");
  EXPECT_EQ(app.canvas.selected_id, "kitchen");
  EXPECT_EQ(app.canvas.selected_ids, (std::unordered_set<std::string>{"kitchen", "other"}));
  EXPECT_EQ(item("properties/ID:").text, "kitchen");
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  // The h went to the field, so the tool is still Select, and renaming leaves no undo entry.
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Select);
  EXPECT_TRUE(app.history.undo_stack().empty());

  // Nothing is validated: an empty id, and one another element has, are taken as typed.
  press(ui::keys::letter('A'), /*ctrl=*/true);
  press(ui::keys::Backspace);
  EXPECT_EQ(app.project.current_floor().elements[0].id, "");
  EXPECT_EQ(app.canvas.selected_id, "");
  imgui.type_text("other");
  frame();
  frame();
  EXPECT_EQ(app.project.current_floor().elements[0].id, "other");
  // The set held the new id and other, so renaming to other merges the two entries into one.
  EXPECT_EQ(app.canvas.selected_ids, (std::unordered_set<std::string>{"other"}));
  EXPECT_TRUE(probe.has("properties/ID:"));
}

// A primary outside the set (the drawing tools leave the set alone) stays outside it.
TEST_F(AppTest, TheIdFieldLeavesASetWithoutTheOldIdAlone) {
  app.project.current_floor_mut().elements = {rect_element("room_1", "Room 1", 0, 0)};
  app.canvas.selected_id = "room_1";
  // The primary room_1 is not in the set {x}.
  app.canvas.selected_ids = {"x"};
  frame();
  click("properties/ID:");
  imgui.type_text("2");
  frame();
  // The typed 2 is added to the end of room_1, and the set is left as it was.
  EXPECT_EQ(app.canvas.selected_id, "room_12");
  EXPECT_EQ(app.canvas.selected_ids, (std::unordered_set<std::string>{"x"}));
}

TEST_F(AppTest, ElementFieldsStartAtOneX) {
  app.project.current_floor_mut().elements = {rect_element("room_1", "Room 1", 0, 0)};
  app.canvas.selected_id = "room_1";
  frame();
  // Every field below must share the ID field's left edge.
  const float x = item("properties/ID:").min_x;
  for (const char* id : {"properties/element_name", "properties/X:", "properties/Y:",
                         "properties/W:", "properties/H:", "properties/Stroke:"})
    EXPECT_EQ(item(id).min_x, x) << id;
}

// In a low window, with an element's editors and the Sensors section shown, the panel scrolls
// to what lies below its bottom edge.
TEST_F(AppTest, APanelTallerThanTheWindowScrollsToItsLastButton) {
  // On a low 800 by 600 display, the panel with the Sensors section open is taller than the space
  // above the status line.
  imgui.io().DisplaySize = ImVec2(800, 600);
  app.project.current_floor_mut().elements = {rect_element("room_1", "Room 1", 0, 0)};
  app.canvas.selected_id = "room_1";
  frame();
  click("properties/Sensors");
  // Two frames let the opened section lay out before its bottom edge is measured.
  frames(2);
  const float bottom = item("status/field").min_y;
  ASSERT_GT(item("properties/Open Preview").max_y, bottom);
  imgui.mouse_to(ImVec2(100, 300));
  for (int i = 0; i < 10; ++i) {
    imgui.io().MouseWheel = -1.0f;
    frame();
  }
  EXPECT_LE(item("properties/Open Preview").max_y, bottom);
  click("properties/Open Preview");
  EXPECT_TRUE(app.preview.window_open);
}

class TypedValues : public AppTest {
protected:
  // Clicks the field's centre twice, each press and release in its own frame, then types the text
  // and confirms it with Enter; the typed text takes the place of the old value.
  void type_into(std::string_view id, const char* text) {
    const auto& it = item(id);
    const ImVec2 p(it.center_x(), it.center_y());
    imgui.mouse_to(p);
    frame();
    for (int i = 0; i < 2; ++i) {
      imgui.mouse_button(0, true);
      frame();
      imgui.mouse_button(0, false);
      frame();
    }
    imgui.type_text(text);
    frame();
    press(ui::keys::Enter);
  }
};

TEST_F(TypedValues, BadNumbersNeverReachTheElement) {
  app.project.current_floor_mut().elements = {rect_element("room_1", "Room 1", 1, 2, 30, 40)};
  app.canvas.selected_id = "room_1";
  frame();
  // W stays 30 after nan, X stays 1 after 1e999 overflows, and the stroke stays within 0 to 10; -5
  // is finite, so H takes it.
  type_into("properties/W:", "nan");
  type_into("properties/X:", "1e999");
  type_into("properties/Stroke:", "nan");
  type_into("properties/H:", "-5");
  const auto& e = app.project.current_floor().elements[0];
  EXPECT_EQ(std::get<drawing::Rect>(e.shape.kind), (drawing::Rect{1, 2, 30, -5}));
  EXPECT_GE(e.style.stroke_width, 0.0f);
  EXPECT_LE(e.style.stroke_width, 10.0f);
  // No edit moved the floor index out of range.
  EXPECT_LT(app.project.selected_floor_index, app.project.floors().size());
}

} // namespace
} // namespace plantora::testing
