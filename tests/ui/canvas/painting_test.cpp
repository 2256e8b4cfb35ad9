/*
 * Checks what a canvas frame paints by reading the ops a RecordingPainter records in painting
 * order, picked out by kind with of(). Each test fills the fixture's floor and sets selection or
 * tool state. It then runs frame() and compares colours, points, widths and counts. names() lists
 * the text ops, here the labels drawn for painted elements, to tell which elements a frame drew.
 */
#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;
using testing::shape_element;

// This is the colour of selected lines, handle squares and the selection outline.
constexpr Rgba SELECTION{100, 200, 255, 255};

std::vector<std::string> names(const RecordingPainter& p) {
  std::vector<std::string> out;
  for (const PaintOp* op : p.of(PaintKind::Text)) {
    out.push_back(op->text);
  }
  return out;
}

TEST(CanvasPainting, OnlyVisibleElementsOnVisibleLayersArePainted) {
  CanvasFixture f;
  // Layer 1 is hidden, so "layered" is skipped although the element itself is visible.
  f.floor.layers.push_back({1, "Hidden", false, false});
  f.floor.add_element(rect_element("shown", 10, 10, 50, 50));
  drawing::Element off = rect_element("off", 100, 10, 50, 50);
  off.visible = false;
  f.floor.add_element(off);
  drawing::Element on_hidden_layer = rect_element("layered", 200, 10, 50, 50);
  on_hidden_layer.layer_id = 1;
  f.floor.add_element(on_hidden_layer);
  // A two-point polygon encloses no area and is left out, label included. The three-point one is
  // filled as triangles and outlined.
  f.floor.add_element(shape_element("two", drawing::Polygon{{{300, 10}, {350, 60}}}));
  f.floor.add_element(shape_element("three", drawing::Polygon{{{400, 10}, {450, 10}, {400, 60}}}));
  f.frame();
  EXPECT_EQ(names(f.painter), (std::vector<std::string>{"shown", "three"}));

  const auto fills = f.painter.of(PaintKind::RectFilled);
  ASSERT_EQ(fills.size(), 2u); // the canvas, then the one room
  EXPECT_EQ(fills[0]->color, (Rgba{10, 10, 20, 255}));
  EXPECT_EQ(fills[1]->points, (std::vector<Vec2>{{10, 10}, {60, 60}}));
  EXPECT_EQ(fills[1]->color, (Rgba{30, 30, 58, 255})); // default fill

  const auto tris = f.painter.of(PaintKind::Triangles);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0]->indices.size(), 3u);
  const auto outlines = f.painter.of(PaintKind::Polyline);
  ASSERT_EQ(outlines.size(), 1u);
  // The outline closes by repeating the first point: three corners plus (400, 10).
  EXPECT_EQ(outlines[0]->points.size(), 4u); // back to the first point
  EXPECT_EQ(outlines[0]->points.back(), (Vec2{400, 10}));
  EXPECT_EQ(outlines[0]->color, (Rgba{74, 74, 122, 255})); // default stroke
}

TEST(CanvasPainting, StrokeWidthFollowsScaleAndSelection) {
  // The cases pin the width at zoom 4 and 0.5, with and without selection. A selected line is also
  // drawn in SELECTION instead of its own stroke colour and gets a dot at each end.
  struct Case {
    float zoom, stroke_width;
    bool selected;
    float width;
  } cases[] = {{4, 2, false, 4}, {4, 2, true, 6}, {0.5f, 1, false, 0.5f}, {0.5f, 1, true, 2}};
  for (const Case& c : cases) {
    CanvasFixture f;
    f.state.zoom = c.zoom; // fit is 1, so the scale is the zoom
    drawing::Element line = shape_element("l", drawing::Line{{400, 250}, {401, 251}});
    line.style.stroke_width = c.stroke_width;
    // This stroke colour differs from SELECTION, so the colour check can tell a selected line from
    // an unselected one.
    line.style.stroke = drawing::Color{1, 2, 3, 4};
    f.floor.add_element(line);
    if (c.selected) {
      f.state.selected_ids = {"l"};
    }
    f.frame();
    const PaintOp* op = f.painter.of(PaintKind::Line).back();
    EXPECT_FLOAT_EQ(op->width, c.width) << c.zoom << " " << c.selected;
    EXPECT_EQ(op->color, c.selected ? SELECTION : (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(f.painter.of(PaintKind::Circle).size(), c.selected ? 2u : 0u); // end dots
  }
}

TEST(CanvasPainting, SelectedRectangleCarriesHandles) {
  CanvasFixture f;
  f.floor.add_element(rect_element("r", 100, 100, 100, 50));
  f.state.selected_id = "r"; // primary only: no marks
  f.frame();
  // Only the canvas and the room are filled: handles need the id in selected_ids as well.
  EXPECT_EQ(f.painter.of(PaintKind::RectFilled).size(), 2u);
  EXPECT_TRUE(f.painter.of(PaintKind::Circle).empty());

  f.state.selected_ids = {"r"};
  f.element("r").rotation = 0.0005f; // counts as unrotated
  f.frame();
  std::vector<Vec2> squares;
  for (const PaintOp* op : f.painter.of(PaintKind::RectFilled)) {
    if (op->color == SELECTION) {
      squares.push_back(
          {(op->points[0].x + op->points[1].x) / 2, op->points[1].y - op->points[0].y});
    }
  }
  // Eight squares, whose x values are those of the four corners, then the top and bottom
  // midpoints, then the left and right midpoints of the 100..200 rectangle.
  EXPECT_EQ(squares,
            (std::vector<Vec2>{
                {100, 8}, {200, 8}, {100, 8}, {200, 8}, {150, 8}, {150, 8}, {100, 8}, {200, 8}}));
  const auto discs = f.painter.of(PaintKind::Circle);
  ASSERT_EQ(discs.size(), 1u);
  // The rotate disc sits 25 pixels above the top edge's midpoint (150, 100).
  EXPECT_EQ(discs[0]->points[0], (Vec2{150, 75}));
  EXPECT_EQ(discs[0]->radius, 6.0f);
  EXPECT_EQ(discs[0]->color, (Rgba{255, 150, 100, 255}));
  EXPECT_EQ(f.painter.of(PaintKind::RectStroke)[1]->color, SELECTION);

  // Turned a quarter: painted as a closed convex path, the disc 25 pixels right of the centre's
  // turned top edge.
  f.element("r").rotation = 1.5707964f;
  f.frame();
  // Turned, the room is filled as one convex shape instead of an axis-aligned rectangle.
  EXPECT_EQ(f.painter.of(PaintKind::ConvexFilled).size(), 1u);
  const PaintOp* disc = f.painter.of(PaintKind::Circle)[0];
  // Half the height, 25, right of the centre (150, 125) is the turned top midpoint, and the disc
  // is 25 further: x = 200.
  EXPECT_NEAR(disc->points[0].x, 150 + 25 + 25, 1e-3);
  EXPECT_NEAR(disc->points[0].y, 125, 1e-3);
}

TEST(CanvasPainting, PathsWalkTheirSegments) {
  CanvasFixture f;
  f.floor.add_element(
      shape_element("p", drawing::Path{{drawing::LineTo{{100, 0}}, drawing::MoveTo{{200, 200}},
                                        drawing::QuadTo{{250, 150}, {300, 200}}, drawing::Close{},
                                        drawing::CubicTo{{300, 300}, {400, 300}, {400, 200}}}}));
  f.state.selected_ids = {"p"};
  f.frame();
  const auto runs = f.painter.of(PaintKind::Polyline);
  ASSERT_EQ(runs.size(), 3u);
  // The opening LineTo has no MoveTo before it, so its run starts at (0, 0).
  EXPECT_EQ(runs[0]->points, (std::vector<Vec2>{{0, 0}, {100, 0}})); // from the floor origin
  // The quadratic starts from the MoveTo point (200, 200) and is drawn in 20 steps.
  EXPECT_EQ(runs[1]->points.size(), 21u);                            // 20 segments
  EXPECT_EQ(runs[1]->points.back(), (Vec2{300, 200}));
  EXPECT_EQ(runs[2]->points.size(), 31u); // 30 segments, from the same current point
  // The Close leaves the current point at (300, 200), so the cubic starts where the quadratic
  // ended.
  EXPECT_EQ(runs[2]->points.front(), (Vec2{300, 200}));
  // Dots at the line and move points and the curve ends, not at control points.
  std::vector<Vec2> dots;
  for (const PaintOp* op : f.painter.of(PaintKind::Circle)) {
    dots.push_back(op->points[0]);
  }
  EXPECT_EQ(dots, (std::vector<Vec2>{{100, 0}, {200, 200}, {300, 200}, {400, 200}}));
}

TEST(CanvasPainting, BezierPreviewShowsCompleteCurvesOnly) {
  CanvasFixture f;
  f.settings.show_grid = false;
  // The grid is off so that the only Line ops are the preview's.
  f.state.drawing_bezier = true;
  // Points 0 to 3 make one full cubic, and point 4 starts another that is not complete.
  f.state.bezier_points = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
  f.frame(CanvasFixture::hover({100, 100}));
  EXPECT_EQ(f.painter.of(PaintKind::Polyline).size(), 1u); // one curve
  EXPECT_EQ(f.painter.of(PaintKind::Circle).size(), 2u);   // anchors 0 and 3
  EXPECT_EQ(f.painter.of(PaintKind::Ring).size(), 3u);     // controls 1, 2 and 4
  const auto lines = f.painter.of(PaintKind::Line);
  ASSERT_EQ(lines.size(), 3u); // two handle lines, then the rubber band
  EXPECT_EQ(lines[0]->color, (Rgba{255, 150, 100, 128}));
  // The rubber band runs from the last placed point to the hovered position.
  EXPECT_EQ(lines[2]->points, (std::vector<Vec2>{{40, 0}, {100, 100}}));
}

TEST(CanvasPainting, FarAwayAndHugeElementsDoNotDisturbTheFrame) {
  CanvasFixture f;
  f.floor.add_element(rect_element("far", 1.0e6f, 1.0e6f, 10, 10));
  // This extent is near the float limit. Together with the far element and the jagged polygon, it
  // must not stop "near" from being painted.
  f.floor.add_element(rect_element("huge", -3.0e38f, -3.0e38f, 3.0e38f, 3.0e38f));
  drawing::Polygon jagged; // 100,000 points, nearly all reflex
  // Lower teeth run left to right at y 0 and 5, then upper teeth run right to left at 20 and 15,
  // closing a comb shape.
  for (int i = 0; i < 50'000; ++i) {
    jagged.points.push_back({i * 0.01f, (i % 2) * 5.0f});
  }
  for (int i = 50'000; i-- > 0;) {
    jagged.points.push_back({i * 0.01f, 20.0f - (i % 2) * 5.0f});
  }
  f.floor.add_element(shape_element("jagged", std::move(jagged)));
  f.floor.add_element(rect_element("near", 10, 10, 10, 10));
  f.frame();
  const auto labels = names(f.painter);
  EXPECT_TRUE(std::find(labels.begin(), labels.end(), "near") != labels.end());
  // "far" lies well outside the view, so its label is not drawn.
  EXPECT_TRUE(std::find(labels.begin(), labels.end(), "far") == labels.end());
}

} // namespace
} // namespace plantora::ui
