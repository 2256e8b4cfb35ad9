/*
 * These tests cover the canvas drawing tools through CanvasFixture's synthetic input frames:
 * rectangles, lines, polygons and Bézier paths. For each one they check the element added (shape,
 * id, name and style), that there is exactly one undo entry, and what tool state is left over.
 * Size limits and snapping are probed at their exact boundaries. Tool changes in the middle of
 * drawing are checked for what they keep and what they drop.
 */
#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;

TEST(DrawingTools, RectangleSnapsAndDropsTinyRooms) {
  struct Case {
    Vec2 from, to;
    bool snap;
    std::optional<drawing::Rect> made;
  } cases[] = {
      {{3, 3}, {18, 12}, true, drawing::Rect{0, 0, 20, 20}},
      {{3, 3}, {8, 8}, true, std::nullopt}, // both corners snap to (0, 0)
      {{50, 60}, {10, 20}, false, drawing::Rect{10, 20, 40, 40}},
      {{10, 10}, {15, 40}, false, std::nullopt}, // exactly 5 wide is too small
      {{10, 10}, {15.5f, 40}, false, drawing::Rect{10, 10, 5.5f, 30}},
  };
  // The first case implies a 20-unit grid: (3, 3) snaps to (0, 0) and (18, 12) to (20, 20). The
  // backwards drag from (50, 60) to (10, 20) gives the corner (10, 20) with size 40 x 40. Each
  // case uses a fresh fixture, so the new id is always room_1.
  for (const Case& c : cases) {
    CanvasFixture f;
    f.settings.tool = Tool::Rectangle;
    f.settings.snap_to_grid = c.snap;
    f.drag(c.from, {c.to});
    EXPECT_EQ(f.state.drag_mode, DragMode::Idle);
    EXPECT_FALSE(f.state.drag_start);
    // A dropped room must leave no undo entry either.
    if (!c.made) {
      EXPECT_TRUE(f.floor.elements.empty());
      EXPECT_TRUE(f.history.undo_stack().empty());
      continue;
    }
    ASSERT_EQ(f.floor.elements.size(), 1u);
    const drawing::Element& e = f.floor.elements[0];
    EXPECT_EQ(e.shape, drawing::Shape(*c.made));
    EXPECT_EQ(e.id, "room_1");
    EXPECT_EQ(e.name, "Room 1");
    EXPECT_EQ(e.style.fill, (drawing::Color{30, 30, 58, 255}));
    EXPECT_EQ(e.style.stroke, (drawing::Color{74, 74, 122, 255}));
    EXPECT_EQ(e.style.stroke_width, 2.0f);
    EXPECT_EQ(e.layer_id, 0u);
    EXPECT_EQ(f.history.undo_stack().size(), 1u);
  }
}

TEST(DrawingTools, NewRoomIdAndNameCountDifferently) {
  CanvasFixture f;
  // The expected values show the id and name counting differently. The id comes after the room_
  // ids already present (room_3), while the name is Room 4, with the line counted among the three
  // elements.
  f.floor.add_element(testing::shape_element("line_x", drawing::Line{{0, 0}, {50, 0}}));
  f.floor.add_element(testing::rect_element("room_1", 300, 300, 20, 20));
  f.floor.add_element(testing::rect_element("room_2", 400, 300, 20, 20));
  f.state.selected_ids = {"room_1"};
  f.state.selected_id = "room_1";
  f.settings.tool = Tool::Rectangle;
  f.drag({10, 10}, {{60, 60}});
  const drawing::Element& made = f.floor.elements.back();
  EXPECT_EQ(made.id, "room_3");
  EXPECT_EQ(made.name, "Room 4");
  // The new room is the primary selection but the highlighted set is unchanged.
  EXPECT_EQ(f.state.selected_id, "room_3");
  EXPECT_EQ(f.state.selected_ids, (std::unordered_set<std::string>{"room_1"}));

  // The rectangle preview follows the pointer while dragging.
  f.frame(CanvasFixture::hover({0, 0}));
  // The press at (100, 100) and the move to (60, 140) test the preview without releasing.
  InputFrame start = CanvasFixture::hover({100, 100});
  start.drag_started = start.dragged = true;
  start.interact_pos = Vec2{100, 100};
  f.frame(start);
  InputFrame move = CanvasFixture::hover({60, 140});
  move.dragged = true;
  move.interact_pos = Vec2{60, 140};
  f.frame(move);
  const auto strokes = f.painter.of(PaintKind::RectStroke);
  ASSERT_FALSE(strokes.empty());
  // The preview corners are put in order, giving the minimum (60, 100) and the maximum (100, 140).
  EXPECT_EQ(strokes.back()->points, (std::vector<Vec2>{{60, 100}, {100, 140}}));
  EXPECT_EQ(strokes.back()->color, (Rgba{100, 200, 255, 255}));
}

TEST(DrawingTools, LineNeedsMoreThanFiveUnits) {
  CanvasFixture f;
  f.settings.tool = Tool::Line;
  // An offset of (3, 4) has length exactly 5, and a line must be strictly longer.
  f.drag({10, 10}, {{13, 14}}); // exactly 5 long
  EXPECT_TRUE(f.floor.elements.empty());
  f.drag({10, 10}, {{100, 10}});
  ASSERT_EQ(f.floor.elements.size(), 1u);
  const drawing::Element& e = f.floor.elements[0];
  // Line ids are "line_" plus the next UUID from the sequence source, not a room counter.
  EXPECT_EQ(e.id, "line_00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(e.name, "Line");
  EXPECT_EQ(e.shape, drawing::Shape(drawing::Line{{10, 10}, {100, 10}}));
  EXPECT_FALSE(e.style.fill);
  EXPECT_EQ(e.style.stroke_width, 3.0f);
  EXPECT_EQ(f.state.selected_id, e.id);
}

TEST(DrawingTools, PolygonClosesNearItsFirstPoint) {
  CanvasFixture f;
  f.settings.tool = Tool::Polygon;
  f.click({100, 100});
  f.click({200, 100});
  // The closing check needs at least three points, so this click is added as a point.
  f.click({105, 105}); // within 15 pixels, but only two points: adds a third
  EXPECT_EQ(f.state.polygon_points.size(), 3u);
  f.click({200, 200});
  f.click({110, 90}); // closes without adding a point
  // The click at (110, 90) is about 14 pixels from the first point, so it closes the polygon with
  // four points.
  ASSERT_EQ(f.floor.elements.size(), 1u);
  EXPECT_EQ(f.floor.elements[0].shape,
            drawing::Shape(drawing::Polygon{{{100, 100}, {200, 100}, {105, 105}, {200, 200}}}));
  EXPECT_EQ(f.floor.elements[0].id, "room_1");
  EXPECT_FALSE(f.state.drawing_polygon);
  EXPECT_TRUE(f.state.polygon_points.empty());
  EXPECT_EQ(f.history.undo_stack().size(), 1u);

  // The closing distance is in pixels: zoomed in 2x, 10 floor units are 20 pixels.
  f.state.zoom = 2.0f;
  // At zoom 2, the point (20, 10) is 10 units and so 20 pixels from the first point. That is over
  // the 15-pixel limit, so it becomes a fourth point.
  f.frame();
  for (drawing::Point2 p : {drawing::Point2{10, 10}, {100, 10}, {100, 100}}) {
    f.click(f.state.to_screen(p));
  }
  f.click(f.state.to_screen({20, 10}));
  EXPECT_EQ(f.state.polygon_points.size(), 4u);

  // Secondary click or Escape discards the points.
  f.secondary_click({300, 300});
  // The secondary click drops the four pending points and adds nothing.
  EXPECT_FALSE(f.state.drawing_polygon);
  EXPECT_TRUE(f.state.polygon_points.empty());
  f.click({10, 10});
  InputFrame esc;
  esc.escape_pressed = true;
  f.frame(esc);
  EXPECT_TRUE(f.state.polygon_points.empty());
  EXPECT_EQ(f.floor.elements.size(), 1u);
}

TEST(DrawingTools, BezierFinishesWithFourPointsOrMore) {
  struct Case {
    int points;
    bool by_double_click;
    std::size_t curves; // 0: discarded
  } cases[] = {{3, false, 0}, {4, false, 1}, {6, false, 1}, {7, false, 2}, {4, true, 1}};
  // Points alternate between y 10 and y 30: (10, 10), (20, 30), (30, 10), (40, 30) and so on. The
  // first four make the MoveTo and one cubic, and each further curve needs three more points. So 3
  // points are discarded, 6 points still make one curve, and 7 points make two.
  for (const Case& c : cases) {
    CanvasFixture f;
    f.settings.tool = Tool::Bezier;
    for (int i = 0; i < c.points; ++i) {
      const Vec2 p{10.0f + 10.0f * i, 10.0f + (i % 2) * 20.0f};
      InputFrame in = CanvasFixture::hover(p);
      in.clicked = true;
      in.interact_pos = p;
      in.double_clicked = c.by_double_click && i == c.points - 1;
      f.frame(in);
    }
    if (!c.by_double_click) {
      // A secondary click finishes the path, and a double click on the last point does the same.
      f.secondary_click({500, 400});
    }
    EXPECT_FALSE(f.state.drawing_bezier);
    EXPECT_TRUE(f.state.bezier_points.empty());
    if (c.curves == 0) {
      EXPECT_TRUE(f.floor.elements.empty());
      continue;
    }
    ASSERT_EQ(f.floor.elements.size(), 1u) << c.points;
    const auto& path = std::get<drawing::Path>(f.floor.elements[0].shape.kind);
    ASSERT_EQ(path.segments.size(), 1 + c.curves);
    EXPECT_EQ(path.segments[0], drawing::PathSegment(drawing::MoveTo{{10, 10}}));
    EXPECT_EQ(path.segments[1],
              drawing::PathSegment(drawing::CubicTo{{20, 30}, {30, 10}, {40, 30}}));
    EXPECT_EQ(f.floor.elements[0].id.rfind("path_", 0), 0u);
    EXPECT_EQ(f.floor.elements[0].name, "Path");
    EXPECT_EQ(f.history.undo_stack().size(), 1u);
  }
}

TEST(DrawingTools, UnfinishedShapesSurviveAToolChange) {
  CanvasFixture f;
  f.settings.tool = Tool::Polygon;
  f.click({10, 10});
  f.click({50, 10});
  f.settings.tool = Tool::Select;
  // The two polygon points are kept even though Select is now the tool.
  f.frame(CanvasFixture::hover({80, 80}));
  // Still previewed: two dots, the segment between them and the rubber band to the pointer.
  EXPECT_EQ(f.painter.of(PaintKind::Circle).size(), 2u);
  const auto lines = f.painter.of(PaintKind::Line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back()->points, (std::vector<Vec2>{{50, 10}, {80, 80}}));
  // The rubber band runs from the last point to the pointer, at half alpha.
  EXPECT_EQ(lines.back()->color, (Rgba{100, 200, 255, 128}));
  f.settings.tool = Tool::Polygon;
  // Going back to Polygon continues the same polygon.
  f.click({50, 50});
  EXPECT_EQ(f.state.polygon_points.size(), 3u);
}

TEST(DrawingTools, AToolChangeDropsARectangleBeingDrawn) {
  CanvasFixture f;
  f.settings.tool = Tool::Rectangle;
  InputFrame start = CanvasFixture::hover({10, 10});
  start.drag_started = start.dragged = true;
  start.interact_pos = Vec2{10, 10};
  f.frame(start);
  // The tool changes while the rectangle drag is still held, so its release adds nothing.
  f.settings.tool = Tool::Line;
  InputFrame stop = CanvasFixture::hover({200, 200});
  stop.drag_stopped = true;
  stop.interact_pos = Vec2{200, 200};
  f.frame(stop);
  EXPECT_TRUE(f.floor.elements.empty());
  EXPECT_EQ(f.state.drag_mode, DragMode::Idle);
  EXPECT_FALSE(f.state.drag_start);
}

} // namespace
} // namespace plantora::ui
