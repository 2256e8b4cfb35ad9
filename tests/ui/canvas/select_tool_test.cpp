#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;
using Ids = std::unordered_set<std::string>;

TEST(SelectTool, SelectKeepsThePrimaryInTheSet) {
  CanvasState s;
  s.select("a", false);
  s.select("b", true);
  EXPECT_EQ(s.selected_ids, (Ids{"a", "b"}));
  EXPECT_EQ(s.selected_id, "b");
  s.select("a", false); // a member: the set stays, ready to be moved
  EXPECT_EQ(s.selected_ids, (Ids{"a", "b"}));
  EXPECT_EQ(s.selected_id, "a");
  s.select("a", true); // toggled off: the primary moves to the remaining member
  EXPECT_EQ(s.selected_ids, (Ids{"b"}));
  EXPECT_EQ(s.selected_id, "b");
  s.select("b", true);
  EXPECT_TRUE(s.selected_ids.empty());
  EXPECT_FALSE(s.selected_id);
  s.select("c", false);
  s.select("d", false);
  EXPECT_EQ(s.selected_ids, (Ids{"d"}));
}

TEST(SelectTool, ClicksPickTheTopmostVisibleElement) {
  CanvasFixture f;
  f.floor.add_element(rect_element("under", 0, 0, 100, 100));
  f.floor.add_element(rect_element("over", 50, 50, 100, 100));
  drawing::Element hidden = rect_element("hidden", 60, 60, 10, 10);
  hidden.visible = false;
  f.floor.add_element(hidden);
  drawing::Element turned = rect_element("turned", 300, 100, 200, 20); // centre (400, 110)
  turned.rotation = std::numbers::pi_v<float> / 2.0f; // now stands upright: x 390..410
  f.floor.add_element(turned);

  f.click({75, 75});
  EXPECT_EQ(f.state.selected_ids, (Ids{"over"}));
  f.click({25, 25}, true);
  EXPECT_EQ(f.state.selected_ids, (Ids{"over", "under"}));
  f.click({75, 75}, true); // Shift on a selected element removes it
  EXPECT_EQ(f.state.selected_ids, (Ids{"under"}));
  f.click({600, 400}, true); // Shift on empty canvas changes nothing
  EXPECT_EQ(f.state.selected_ids, (Ids{"under"}));

  f.click({400, 190}); // inside the upright rectangle, outside its stored shape
  EXPECT_EQ(f.state.selected_ids, (Ids{"turned"}));
  f.click({320, 110}); // inside the stored shape, outside the turned one
  EXPECT_TRUE(f.state.selected_ids.empty());
  EXPECT_FALSE(f.state.selected_id);
}

TEST(SelectTool, DraggingMovesTheSelectionAndRecordsEveryChangedElement) {
  CanvasFixture f;
  f.floor.add_element(rect_element("a", 0, 0, 50, 50));
  f.floor.add_element(rect_element("b", 100, 0, 50, 50));
  drawing::Element locked = rect_element("c", 200, 0, 50, 50);
  locked.locked = true;
  f.floor.add_element(locked);
  f.floor.add_element(rect_element("d", 300, 0, 50, 50));
  f.state.selected_ids = {"a", "b", "c"};
  f.state.selected_id = "a";

  f.drag({110, 10}, {{120, 15}, {130, 30}});
  EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{20, 20, 50, 50}));
  EXPECT_EQ(f.element("b").shape, drawing::Shape(drawing::Rect{120, 20, 50, 50}));
  EXPECT_EQ(f.element("c").shape, drawing::Shape(drawing::Rect{200, 0, 50, 50})); // locked
  EXPECT_EQ(f.element("d").shape, drawing::Shape(drawing::Rect{300, 0, 50, 50}));
  EXPECT_EQ(f.state.selected_id, "b");
  // One entry per moved element, in floor order; the locked one did not change.
  ASSERT_EQ(f.history.undo_stack().size(), 2u);
  const auto& first = std::get<drawing::ModifyAction>(f.history.undo_stack()[0].change);
  const auto& second = std::get<drawing::ModifyAction>(f.history.undo_stack()[1].change);
  EXPECT_EQ(first.id, "a");
  EXPECT_EQ(first.before.shape, drawing::Shape(drawing::Rect{0, 0, 50, 50}));
  EXPECT_EQ(first.after.shape, drawing::Shape(drawing::Rect{20, 20, 50, 50}));
  EXPECT_EQ(second.id, "b");
  EXPECT_EQ(second.before.shape, drawing::Shape(drawing::Rect{100, 0, 50, 50}));
  EXPECT_EQ(second.after.shape, drawing::Shape(drawing::Rect{120, 20, 50, 50}));
  EXPECT_EQ(f.history.undo_stack()[0].floor_id, "ground");

  // Back where it started: no entry. On empty canvas: nothing moves, the selection is cleared.
  f.drag({140, 50}, {{160, 50}, {140, 50}});
  EXPECT_EQ(f.history.undo_stack().size(), 2u);
  f.drag({600, 400}, {{650, 450}});
  EXPECT_TRUE(f.state.selected_ids.empty());
  EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{20, 20, 50, 50}));
  EXPECT_EQ(f.state.drag_mode, DragMode::Idle);
  EXPECT_TRUE(f.state.drag_moved_originals.empty());
}

// A drag remembers where its elements stand; when the floor or the selection changes under it,
// the next frame finds them again.
TEST(SelectTool, ADragFollowsAFloorThatChangedUnderIt) {
  CanvasFixture f;
  f.floor.add_element(rect_element("x", 400, 300, 10, 10));
  f.floor.add_element(rect_element("a", 0, 0, 50, 50));
  f.floor.add_element(rect_element("b", 100, 0, 50, 50));
  f.state.selected_ids = {"a", "b"};
  f.state.selected_id = "a";
  auto step = [&](ui::InputFrame in, ui::Vec2 delta) {
    in.dragged = true;
    in.drag_delta = delta;
    f.frame(in);
  };
  ui::InputFrame start = CanvasFixture::hover({10, 10});
  start.drag_started = true;
  start.interact_pos = ui::Vec2{10, 10};
  step(start, {0, 0});
  step(CanvasFixture::hover({20, 10}), {10, 0});
  f.floor.elements.erase(f.floor.elements.begin()); // "a" and "b" move up by one
  step(CanvasFixture::hover({30, 10}), {10, 0});
  f.floor.add_element(rect_element("c", 200, 0, 50, 50));
  f.state.selected_ids.insert("c");
  step(CanvasFixture::hover({40, 10}), {10, 0});
  EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{30, 0, 50, 50}));
  EXPECT_EQ(f.element("b").shape, drawing::Shape(drawing::Rect{130, 0, 50, 50}));
  EXPECT_EQ(f.element("c").shape, drawing::Shape(drawing::Rect{210, 0, 50, 50}));
}

// Snaps at the end of a move count as part of it, and undo then redo walk the whole move back
// and forth, one element per step. A locked member stays where it was, off the grid.
TEST(SelectTool, UndoAndRedoBringBackAWholeSnappedGroupMove) {
  CanvasFixture f;
  f.settings.snap_to_grid = true; // grid 20
  f.floor.add_element(rect_element("a", 0, 0, 40, 40));
  f.floor.add_element(rect_element("other", 400, 300, 40, 40));
  f.floor.add_element(rect_element("b", 105, 3, 40, 40)); // off the grid
  f.floor.add_element(rect_element("c", 200, 0, 40, 40)); // a hidden member
  f.element("c").visible = false;
  drawing::Element locked = rect_element("locked", 305, 3, 40, 40);
  locked.locked = true;
  f.floor.add_element(locked);
  for (const char* id : {"a", "b", "c", "locked"}) {
    f.element(id).group_id = "g";
  }
  const std::vector<drawing::Element> start = f.floor.elements;

  f.drag({10, 10}, {{33, 49}});
  const std::vector<drawing::Element> moved = f.floor.elements;
  EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{20, 40, 40, 40}));
  EXPECT_EQ(f.element("b").shape, drawing::Shape(drawing::Rect{120, 40, 40, 40}));
  EXPECT_EQ(f.element("c").shape, drawing::Shape(drawing::Rect{220, 40, 40, 40}));
  EXPECT_EQ(f.element("locked").shape, drawing::Shape(drawing::Rect{305, 3, 40, 40}));
  std::vector<std::string> ids;
  for (const auto& a : f.history.undo_stack()) {
    ids.push_back(std::get<drawing::ModifyAction>(a.change).id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));

  while (auto a = f.history.undo()) {
    drawing::apply_undo(*a, f.floor.elements);
  }
  EXPECT_EQ(f.floor.elements, start);
  while (auto a = f.history.redo()) {
    drawing::apply_redo(*a, f.floor.elements);
  }
  EXPECT_EQ(f.floor.elements, moved);
}

// A drag belongs to the tool that started it: changing tool mid-drag ends it as a release would,
// so the move is undoable and the next click is honoured.
TEST(SelectTool, AToolChangeEndsTheDrag) {
  struct Case {
    const char* name;
    Tool switch_to;
    bool release_under_other_tool;
  } cases[] = {
      {"to Rectangle, released there", Tool::Rectangle, true},
      {"to Pan, released there", Tool::Pan, true},
      {"to Polygon and back before the release", Tool::Polygon, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasFixture f;
    f.settings.snap_to_grid = true; // the move's end snaps as a release would
    f.floor.add_element(rect_element("a", 0, 0, 50, 50));
    InputFrame start = CanvasFixture::hover({10, 10});
    start.drag_started = start.dragged = true;
    start.interact_pos = Vec2{10, 10};
    f.frame(start);
    InputFrame move = CanvasFixture::hover({43, 10});
    move.dragged = true;
    move.drag_delta = {33, 0};
    move.interact_pos = Vec2{43, 10};
    f.frame(move);
    ASSERT_EQ(f.state.drag_mode, DragMode::Moving);

    f.settings.tool = c.switch_to;
    move.drag_delta = {5, 0};
    f.frame(move);
    if (c.release_under_other_tool) {
      InputFrame stop = CanvasFixture::hover({48, 10});
      stop.drag_stopped = true;
      stop.interact_pos = Vec2{48, 10};
      f.frame(stop);
    }
    f.settings.tool = Tool::Select;
    EXPECT_EQ(f.state.drag_mode, DragMode::Idle);
    EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{40, 0, 50, 50}));
    ASSERT_EQ(f.history.undo_stack().size(), 1u);

    f.click({600, 400}); // on empty canvas: clears the selection
    EXPECT_TRUE(f.state.selected_ids.empty());
  }
}

TEST(SelectTool, AGroupMovesTogetherButAClickSelectsOne) {
  CanvasFixture f;
  for (const char* id : {"a", "b", "c"}) {
    f.floor.add_element(rect_element(id, 0, 0, 10, 10));
  }
  f.element("a").shape = drawing::Rect{0, 0, 40, 40};
  f.element("b").shape = drawing::Rect{100, 0, 40, 40};
  f.element("b").visible = false;
  f.element("c").shape = drawing::Rect{200, 0, 40, 40};
  f.element("a").group_id = f.element("b").group_id = "g";

  f.click({10, 10});
  EXPECT_EQ(f.state.selected_ids, (Ids{"a"}));
  f.drag({10, 10}, {{15, 20}});
  EXPECT_EQ(f.state.selected_ids, (Ids{"a", "b"}));
  EXPECT_EQ(f.element("b").shape, drawing::Shape(drawing::Rect{105, 10, 40, 40})); // hidden too
  EXPECT_EQ(f.element("c").shape, drawing::Shape(drawing::Rect{200, 0, 40, 40}));
}

TEST(SelectTool, HandlesOfThePrimaryRectangle) {
  CanvasFixture f;
  f.floor.add_element(rect_element("r", 100, 100, 100, 50));
  f.state.selected_id = "r";
  f.frame();
  struct Case {
    Vec2 at;
    std::optional<Handle> handle;
  } cases[] = {
      {{100, 100}, Handle::TopLeft},    {{211, 100}, Handle::TopRight},
      {{100, 150}, Handle::BottomLeft}, {{200, 150}, Handle::BottomRight},
      {{150, 100}, Handle::Top},        {{150, 150}, Handle::Bottom},
      {{100, 125}, Handle::Left},       {{200, 125}, Handle::Right},
      {{150, 75}, Handle::Rotate},      {{150, 66}, Handle::Rotate},
      {{150, 64}, std::nullopt},  // 11 pixels from the rotate handle
      {{212, 100}, std::nullopt}, // 12 pixels from the corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.state.handle_at(f.floor, c.at), c.handle) << c.at.x << "," << c.at.y;
  }
  // Rotated by a quarter turn about (150, 125): corners are grabbable, edge midpoints are not.
  f.element("r").rotation = std::numbers::pi_v<float> / 2.0f;
  const auto corners = f.element("r").rotated_corners();
  EXPECT_EQ(f.state.handle_at(f.floor, f.state.to_screen(corners[0])), Handle::TopLeft);
  EXPECT_EQ(f.state.handle_at(f.floor, f.state.to_screen(corners[2])), Handle::BottomRight);
  EXPECT_EQ(f.state.handle_at(f.floor, f.state.to_screen(corners[3])), Handle::BottomLeft);
  EXPECT_EQ(f.state.handle_at(f.floor, {175, 125}), std::nullopt);   // turned top midpoint
  EXPECT_EQ(f.state.handle_at(f.floor, {200, 125}), Handle::Rotate); // 25 pixels beyond it
  f.element("r").rotation = 0.0005f;                                 // too small to count
  EXPECT_EQ(f.state.handle_at(f.floor, {150, 100}), Handle::Top);
}

TEST(SelectTool, ResizingKeepsSizesAboveTen) {
  struct Case {
    Handle handle;
    Vec2 to;
    drawing::Rect expect;
  } cases[] = {
      {Handle::Left,
       {195, 125},
       {100, 100, 100, 50}}, // left edge to 95 right of it: 5 wide, refused
      {Handle::Left, {185, 125}, {185, 100, 15, 50}}, // 85 right: 15 wide
      {Handle::Right, {300, 0}, {100, 100, 200, 50}}, // right edge; y ignored
      {Handle::TopLeft, {90, 80}, {90, 80, 110, 70}},
      {Handle::BottomRight, {150, 155}, {100, 100, 50, 55}},
      {Handle::BottomRight, {105, 300}, {100, 100, 100, 50}}, // one size too small: no change
      {Handle::Top, {0, 139}, {100, 139, 100, 11}},
      {Handle::Bottom, {0, 110}, {100, 100, 100, 50}},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.floor.add_element(rect_element("r", 100, 100, 100, 50));
    f.state.selected_id = "r";
    f.frame();
    const Vec2 handles[] = {{100, 100}, {200, 100}, {100, 150}, {200, 150},
                            {150, 100}, {150, 150}, {100, 125}, {200, 125}};
    const Vec2 grab = handles[std::to_underlying(c.handle)];
    f.drag(grab, {grab, c.to});
    EXPECT_EQ(f.element("r").shape, drawing::Shape(c.expect)) << int(std::to_underlying(c.handle));
    const bool changed = !(c.expect == drawing::Rect{100, 100, 100, 50});
    EXPECT_EQ(f.history.undo_stack().size(), changed ? 1u : 0u)
        << int(std::to_underlying(c.handle));
    EXPECT_EQ(f.state.active_handle, Handle::None);
  }
}

TEST(SelectTool, RotatingPointsTheHandleAtThePointer) {
  struct Case {
    Vec2 to;
    float rotation;
  } cases[] = {{{250, 125}, std::numbers::pi_v<float> / 2.0f},
               {{150, 225}, std::numbers::pi_v<float>},
               {{50, 125}, 3.0f * std::numbers::pi_v<float> / 2.0f},
               {{150, 25}, 0.0f}};
  for (const Case& c : cases) {
    CanvasFixture f;
    f.floor.add_element(rect_element("r", 100, 100, 100, 50)); // centre (150, 125)
    f.state.selected_id = "r";
    f.frame();
    f.drag({150, 75}, {{150, 70}, c.to});
    EXPECT_NEAR(f.element("r").rotation, c.rotation, 1e-5) << c.to.x << "," << c.to.y;
    EXPECT_EQ(f.element("r").shape, drawing::Shape(drawing::Rect{100, 100, 100, 50}));
  }
  // A locked rectangle neither turns nor resizes.
  CanvasFixture f;
  f.floor.add_element(rect_element("r", 100, 100, 100, 50));
  f.element("r").locked = true;
  f.state.selected_id = "r";
  f.frame();
  f.drag({150, 75}, {{150, 70}, {250, 125}});
  f.drag({200, 150}, {{201, 150}, {300, 300}});
  EXPECT_EQ(f.element("r").rotation, 0.0f);
  EXPECT_EQ(f.element("r").shape, drawing::Shape(drawing::Rect{100, 100, 100, 50}));
  EXPECT_TRUE(f.history.undo_stack().empty());
}

// A locked layer holds its elements as their own lock would: they can be picked but not moved,
// resized or turned, alone or in a selection with others.
TEST(SelectTool, ALockedLayerHoldsItsElements) {
  struct Case {
    const char* name;
    std::vector<drawing::Layer> layers; // "held" is on layer 1, "free" on layer 0
  } cases[] = {
      {"locked layer", {{0, "Layer 0"}, {1, "Layer 1", true, true}}},
      {"one of two layers with its id locked",
       {{0, "Layer 0"}, {1, "Layer 1"}, {1, "Layer 1", true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasFixture f;
    f.floor.layers = c.layers;
    f.floor.add_element(rect_element("free", 0, 0, 50, 50));
    f.floor.add_element(rect_element("held", 100, 100, 100, 50));
    f.element("held").layer_id = 1;

    f.state.selected_id = "held";
    f.frame();
    f.drag({150, 75}, {{150, 70}, {250, 125}});   // rotate handle
    f.drag({200, 150}, {{201, 150}, {300, 300}}); // bottom-right handle
    f.drag({150, 125}, {{160, 135}, {170, 145}}); // move it alone: picked, but stays
    EXPECT_EQ(f.state.selected_ids, (Ids{"held"}));
    f.state.select("free", true);
    f.drag({10, 10}, {{30, 30}}); // a drag of both moves only the free one
    EXPECT_EQ(f.element("held").shape, drawing::Shape(drawing::Rect{100, 100, 100, 50}));
    EXPECT_EQ(f.element("held").rotation, 0.0f);
    EXPECT_EQ(f.element("free").shape, drawing::Shape(drawing::Rect{20, 20, 50, 50}));
    ASSERT_EQ(f.history.undo_stack().size(), 1u);
    EXPECT_EQ(std::get<drawing::ModifyAction>(f.history.undo_stack()[0].change).id, "free");
  }
}

TEST(SelectTool, BadShapesFromFilesAreHandledQuietly) {
  CanvasFixture f;
  f.floor.add_element(rect_element("neg", 300, 300, -50, -50));
  f.floor.add_element(testing::shape_element("one", drawing::Polygon{{{10, 10}}}));
  f.floor.add_element(
      testing::shape_element("closes", drawing::Path{{drawing::Close{}, drawing::Close{}}}));
  f.floor.add_element(rect_element("huge", 3.0e38f, 3.0e38f, 3.0e38f, 3.0e38f));
  f.state.selected_ids = {"neg", "one", "closes", "huge"};
  f.state.selected_id = "neg";
  f.settings.snap_to_grid = true;
  f.settings.snap_to_elements = true;
  f.click({0, 0}); // the all-Close path sits at (0, 0)
  EXPECT_EQ(f.state.selected_id, "closes");
  f.state.selected_ids = {"neg", "one", "closes", "huge"};
  f.drag({0, 0}, {{40, 40}, {1000, 1000}});
  for (const drawing::Element& e : f.floor.elements) {
    const auto b = e.shape.bounding_box();
    EXPECT_TRUE(std::isfinite(b.min.x) && std::isfinite(b.min.y)) << e.id;
  }
  f.frame(); // and painting them is fine
}

} // namespace
} // namespace plantora::ui
