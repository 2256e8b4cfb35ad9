// Input on the canvas takes the floor for writing only when it changes it: frames that only look
// leave a saved project's revision, so nothing that follows the revision walks the document for
// them, while every edit still moves it and counts as unsaved.

#include "files_fixture.hpp"

#include "ui/canvas/handles.hpp"

#include <functional>

namespace plantora::testing {
namespace {

using ui::Tool;

// Two 120 by 80 rooms, room_2 locked, saved as house.svj so the status bar starts without the
// unsaved mark. Two frames lay the canvas out so canvas_screen uses a settled origin and scale.
class CanvasWritesTest : public FilesAppTest {
protected:
  CanvasWritesTest() {
    // Snapping off, so drag offsets are not changed by the grid.
    app.canvas_settings.snap_to_grid = false;
    auto& floor = app.project.current_floor_mut();
    floor.add_element(rect_element("room_1", "Room 1", 100, 100, 120, 80));
    drawing::Element locked = rect_element("room_2", "Room 2", 300, 100, 120, 80);
    locked.locked = true;
    floor.add_element(std::move(locked));
    dialogs.answers = {dir() / "house.svj"};
    app.save_project_as();
    frames(2);
  }

  const drawing::Rect& rect_of(const char* id) {
    const auto& elements = app.project.current_floor().elements;
    const auto it = std::ranges::find(elements, std::string(id), &drawing::Element::id);
    EXPECT_NE(it, elements.end()) << id;
    return std::get<drawing::Rect>(it->shape.kind);
  }
  ImVec2 centre_of(const char* id) {
    const drawing::Rect r = rect_of(id);
    return canvas_screen(r.x + r.width / 2, r.y + r.height / 2);
  }
  // Unlike the fixture's drag, the pointer jumps to the target in one step and is held for two
  // frames before release.
  void button_drag(int button, ImVec2 from, ImVec2 to) {
    imgui.mouse_to(from);
    frame();
    imgui.mouse_button(button, true);
    frame();
    imgui.mouse_to(to);
    frames(2);
    imgui.mouse_button(button, false);
    frame();
  }
  // The first status field is the file name, followed by " *" while unsaved.
  bool marked_unsaved() { return status_fields().at(0) == "house.svj *"; }
};

TEST_F(CanvasWritesTest, ZoomPanAndClicksThatSelectLeaveASavedProjectAsItIs) {
  const ImVec2 empty = canvas_screen(250, 300);
  const struct {
    const char* what;
    std::function<void()> act;
    std::function<bool()> acted;
  } looks[] = {
      {"hover",
       [&] {
         imgui.mouse_to(empty);
         frames(2);
       },
       [] { return true; }},
      {"wheel zoom",
       [&] {
         // The pointer goes over empty canvas first so the wheel zooms the canvas.
         input.push(ui::PointerEvent{{empty.x, empty.y}});
         input.push(ui::WheelEvent{{0.0f, 1.0f}});
         run_input();
       },
       [&] { return app.canvas.zoom != 1.0f; }},
      {"pan tool drag",
       [&] {
         app.canvas_settings.tool = Tool::Pan;
         button_drag(0, empty, ImVec2(empty.x + 60, empty.y + 40));
         app.canvas_settings.tool = Tool::Select;
       },
       [&] { return app.canvas.pan.x == 60.0f; }},
      {"middle button drag", [&] { button_drag(2, empty, ImVec2(empty.x - 30, empty.y)); },
       [&] { return app.canvas.pan.x == 30.0f; }},
      {"click on a room", [&] { click_at(centre_of("room_1")); },
       [&] { return app.canvas.selected_id == "room_1"; }},
      {"click on nothing", [&] { click_at(empty); }, [&] { return !app.canvas.selected_id; }},
      {"drag of a locked room",
       [&] {
         // A drag of a locked room selects it, but its x stays at 300.
         const ImVec2 c = centre_of("room_2");
         button_drag(0, c, ImVec2(c.x + 50, c.y + 30));
       },
       [&] { return app.canvas.selected_id == "room_2" && rect_of("room_2").x == 300.0f; }},
  };
  const std::uint64_t saved = app.project.revision();
  // Cases run in order on one app, so view state carries over: the middle drag of -30 after the
  // pan tool's +60 leaves pan.x at 30. Each acted check proves the case did something, so an
  // unchanged revision means something.
  for (const auto& look : looks) {
    SCOPED_TRACE(look.what);
    look.act();
    frame();
    EXPECT_TRUE(look.acted());
    EXPECT_EQ(app.project.revision(), saved);
    EXPECT_FALSE(marked_unsaved());
  }
}

TEST_F(CanvasWritesTest, EveryEditOnTheCanvasCounts) {
  // The rotate handle sits ROTATE_HANDLE_OFFSET screen units above the top centre of room_1,
  // wherever earlier edits left it.
  const auto rotate_handle = [&] {
    const drawing::Rect r = rect_of("room_1");
    const ImVec2 top = canvas_screen(r.x + r.width / 2, r.y);
    return ImVec2(top.x, top.y - ui::ROTATE_HANDLE_OFFSET);
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } edits[] = {
      {"move",
       [&] {
         const ImVec2 c = centre_of("room_1");
         button_drag(0, c, ImVec2(c.x + 40, c.y + 20));
       }},
      {"resize",
       [&] {
         // The click selects room_1 first, so the drag starts on its bottom-right corner.
         click_at(centre_of("room_1"));
         const drawing::Rect r = rect_of("room_1");
         const ImVec2 corner = canvas_screen(r.x + r.width, r.y + r.height);
         button_drag(0, corner, ImVec2(corner.x + 30, corner.y + 30));
       }},
      {"rotate",
       [&] {
         click_at(centre_of("room_1"));
         const ImVec2 h = rotate_handle();
         button_drag(0, h, ImVec2(h.x + 80, h.y + 40));
       }},
      {"rectangle",
       [&] {
         app.canvas_settings.tool = Tool::Rectangle;
         const ImVec2 at = canvas_screen(100, 300);
         button_drag(0, at, ImVec2(at.x + 80, at.y + 60));
       }},
      {"polygon",
       [&] {
         app.canvas_settings.tool = Tool::Polygon;
         // Three vertices, with the fourth click back on the first one.
         for (const auto& [x, y] : {std::pair{500, 300}, {600, 300}, {550, 380}, {500, 300}})
           click_at(canvas_screen(static_cast<float>(x), static_cast<float>(y)));
       }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    // Each round resets the tool and saves, so the previous edit's unsaved mark and revision do
    // not carry into this one.
    app.canvas_settings.tool = Tool::Select;
    app.save_project();
    frame();
    ASSERT_FALSE(marked_unsaved());
    const std::uint64_t saved = app.project.revision();
    const auto before = app.project.current_floor().elements;
    edit.act();
    frame();
    EXPECT_NE(app.project.current_floor().elements, before);
    EXPECT_NE(app.project.revision(), saved);
    EXPECT_TRUE(marked_unsaved());
  }
}

} // namespace
} // namespace plantora::testing
