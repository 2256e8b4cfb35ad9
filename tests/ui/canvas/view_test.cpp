/*
 * Tests the canvas view transform and how input drives it. Covered are fitting and centring the
 * floor's view box in the canvas rectangle, wheel zoom and its limits, grid rounding of pointer
 * positions, and panning by the middle button or the Pan tool. Another test checks that nothing is
 * changed, recorded or painted beyond the fill when the scale is unusable. Each test runs
 * CanvasFixture frames with synthetic input and checks the resulting state.
 */
#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;

TEST(CanvasView, FreshStateCentresTheViewBoxAtTheFitScale) {
  CanvasFixture f;
  f.rect = {{100.0f, 50.0f}, {1100.0f, 850.0f}}; // 1000 x 800 over 800 x 500: fit 1.25
  f.frame();
  EXPECT_FLOAT_EQ(f.state.scale, 1.25f);
  EXPECT_FLOAT_EQ(f.state.origin.x, 100.0f);
  // The 800 x 500 box scales to 1000 x 625, which fills the width and leaves 175 pixels of height
  // split evenly above and below.
  EXPECT_FLOAT_EQ(f.state.origin.y, 50.0f + (800.0f - 625.0f) / 2.0f);
  EXPECT_EQ(f.state.canvas_rect, f.rect);

  // Zoom scales about the canvas centre moved by the pan.
  f.state.zoom = 2.0f;
  f.state.pan = {10.0f, -20.0f};
  f.frame();
  EXPECT_FLOAT_EQ(f.state.scale, 2.5f);
  // (400, 250) is the view box centre. It maps to the canvas centre (600, 450) shifted by the pan
  // unscaled, so the pan is in screen pixels.
  const Vec2 centre = f.state.to_screen({400.0f, 250.0f});
  EXPECT_FLOAT_EQ(centre.x, 600.0f + 10.0f);
  EXPECT_FLOAT_EQ(centre.y, 450.0f - 20.0f);
}

TEST(CanvasView, WheelZoomStopsAtTheLimits) {
  CanvasFixture f;
  InputFrame wheel = CanvasFixture::hover({400.0f, 250.0f});
  wheel.scroll_delta.y = 500.0f;
  // Twenty steps up and forty down reach the clamps from 1.0, and further wheel input at a limit
  // leaves zoom there.
  for (int i = 0; i < 20; ++i) {
    f.frame(wheel);
  }
  EXPECT_FLOAT_EQ(f.state.zoom, MAX_ZOOM);
  wheel.scroll_delta.y = -500.0f;
  for (int i = 0; i < 40; ++i) {
    f.frame(wheel);
  }
  EXPECT_FLOAT_EQ(f.state.zoom, MIN_ZOOM);

  f.state.zoom = 1.0f;
  wheel.scroll_delta.y = 100.0f;
  wheel.hovered = false; // not over the canvas
  f.frame(wheel);
  wheel.hovered = true;
  // This hovered frame with zero scroll shows that the scroll from the unhovered frame was dropped
  // rather than kept for later.
  wheel.scroll_delta.y = 0.0f;
  f.frame(wheel);
  EXPECT_FLOAT_EQ(f.state.zoom, 1.0f);
  wheel.scroll_delta.y = 100.0f;
  f.frame(wheel);
  EXPECT_FLOAT_EQ(f.state.zoom, 1.1f);
  EXPECT_EQ(f.state.pan, Vec2{});
}

TEST(CanvasView, SnappedPointsRoundHalvesAwayFromZero) {
  CanvasFixture f;
  f.settings.snap_to_grid = true;
  f.settings.grid_size = 20.0f;
  f.frame();
  struct Case {
    Vec2 screen;
    drawing::Point2 snapped;
  } cases[] = {{{29.9f, 30.0f}, {20.0f, 40.0f}},
               {{-30.0f, 10.0f}, {-40.0f, 20.0f}},
               {{-9.9f, 50.0f}, {0.0f, 60.0f}}};
  // The snapping-off case below returns its input unchanged, so screen and canvas coincide here.
  // Thus 29.9 / 20 = 1.495 gives 20, 30 / 20 = 1.5 gives 40, -30 / 20 = -1.5 gives -40, and -9.9 /
  // 20 = -0.495 gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(f.state.snapped_canvas_point(c.screen, f.settings), c.snapped);
  }
  f.settings.snap_to_grid = false;
  EXPECT_EQ(f.state.snapped_canvas_point({29.9f, 30.0f}, f.settings),
            (drawing::Point2{29.9f, 30.0f}));
}

TEST(CanvasView, PanningWithTheMiddleButtonOrThePanTool) {
  CanvasFixture f;
  f.settings.tool = Tool::Rectangle;
  InputFrame middle = CanvasFixture::hover({100.0f, 100.0f});
  middle.middle_down = true;
  middle.drag_started = middle.dragged = true;
  middle.interact_pos = Vec2{100.0f, 100.0f};
  f.frame(middle);
  middle.drag_started = false;
  middle.drag_delta = {30.0f, -10.0f};
  f.frame(middle);
  InputFrame release = CanvasFixture::hover({130.0f, 90.0f});
  release.drag_stopped = true;
  release.interact_pos = Vec2{130.0f, 90.0f};
  f.frame(release);
  EXPECT_EQ(f.state.pan, (Vec2{30.0f, -10.0f}));
  EXPECT_TRUE(f.floor.elements.empty()); // the Rectangle tool saw nothing of it
  EXPECT_EQ(f.state.drag_mode, DragMode::Idle);

  f.settings.tool = Tool::Pan;
  f.drag({100.0f, 100.0f}, {{120.0f, 100.0f}, {150.0f, 140.0f}});
  // The pan accumulates: the earlier (30, -10) plus this drag's total of (50, 40), from (100, 100)
  // to (150, 140).
  EXPECT_EQ(f.state.pan, (Vec2{80.0f, 30.0f}));
}

// A view box without extent, or a canvas without size, gives a scale that is zero, infinite or
// not a number: nothing may divide by it, and nothing that depends on it is painted.
TEST(CanvasView, UnusableScaleStoresNothingNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float vw, vh;
    ScreenRect rect;
  } cases[] = {
      {"zero view box", 0.0f, 0.0f, {{0, 0}, {800, 500}}},
      {"negative view box", -800.0f, -500.0f, {{0, 0}, {800, 500}}},
      {"zero canvas", 800.0f, 500.0f, {{0, 0}, {0, 0}}},
      {"NaN view box", nan, nan, {{0, 0}, {800, 500}}},
  };
  for (const Case& c : cases) {
    // Twenty fixtures in all: four cases times five tools, each given the same two clicks and two
    // drags.
    for (Tool tool : {Tool::Select, Tool::Rectangle, Tool::Line, Tool::Polygon, Tool::Bezier}) {
      CanvasFixture f;
      f.floor.viewbox_width = c.vw;
      f.floor.viewbox_height = c.vh;
      f.rect = c.rect;
      f.floor.add_element(testing::rect_element("room_1", 10, 10, 100, 100));
      f.state.selected_id = "room_1";
      f.state.selected_ids = {"room_1"};
      f.settings.tool = tool;
      f.click({50.0f, 50.0f});
      f.click({90.0f, 50.0f});
      f.drag({50.0f, 50.0f}, {{70.0f, 80.0f}, {200.0f, 200.0f}});
      f.drag({60.0f, 10.0f}, {{300.0f, 10.0f}});
      // A negative view box also counts as unusable, although its scale is negative rather than
      // zero, infinite or NaN.
      EXPECT_FALSE(f.state.view_usable()) << c.name;
      EXPECT_EQ(f.floor.elements.size(), 1u) << c.name;
      EXPECT_EQ(f.element("room_1").shape, drawing::Shape(drawing::Rect{10, 10, 100, 100}))
          << c.name;
      EXPECT_EQ(f.element("room_1").rotation, 0.0f) << c.name;
      EXPECT_TRUE(f.state.polygon_points.empty() && f.state.bezier_points.empty()) << c.name;
      EXPECT_TRUE(f.history.undo_stack().empty()) << c.name;
      EXPECT_FALSE(f.state.floor_point_at({10.0f, 10.0f}).has_value()) << c.name;
      // Only the canvas fill is painted.
      ASSERT_EQ(f.painter.ops.size(), 1u) << c.name;
      EXPECT_EQ(f.painter.ops[0].kind, PaintKind::RectFilled) << c.name;
    }
  }
}

} // namespace
} // namespace plantora::ui
