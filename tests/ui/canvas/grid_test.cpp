/*
 * These tests check the background grid as the painter records it. Grid lines are picked out by
 * colour and sorted into vertical x positions and horizontal y positions. The view-box outline is
 * found by its own colour and its 2-pixel width. The tests cover the minimum on-screen step, the
 * grid anchored at the floor origin, and a very far pan.
 */
#include "ui/canvas/canvas_colors.hpp"
#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;

struct GridLines {
  std::vector<float> xs, ys;
  bool outline = false;
};

GridLines grid_of(const RecordingPainter& p) {
  GridLines g;
  for (const PaintOp* op : p.of(PaintKind::Line)) {
    if (op->color != colors::GRID_LINE) {
      continue;
    }
    EXPECT_EQ(op->width, 1.0f);
    // A line whose two ends share x is vertical.
    if (op->points[0].x == op->points[1].x) {
      g.xs.push_back(op->points[0].x);
    } else {
      g.ys.push_back(op->points[0].y);
    }
  }
  for (const PaintOp* op : p.of(PaintKind::RectStroke)) {
    g.outline = g.outline || (op->color == colors::VIEWBOX_OUTLINE && op->width == 2.0f);
  }
  return g;
}

TEST(CanvasGrid, DrawnOnlyFromFivePixelSteps) {
  CanvasFixture f;
  f.settings.grid_size = 20.0f;
  // A 20-unit grid at zoom 0.2 is a 4-pixel step, below the 5-pixel minimum. The outline is hidden
  // along with the lines.
  f.state.zoom = 0.2f; // step 4 pixels
  f.frame();
  GridLines g = grid_of(f.painter);
  EXPECT_TRUE(g.xs.empty() && g.ys.empty());
  EXPECT_FALSE(g.outline);

  f.state.zoom = 0.25f; // step 5 pixels
  f.frame();
  g = grid_of(f.painter);
  EXPECT_FALSE(g.xs.empty());
  EXPECT_TRUE(g.outline);

  f.state.zoom = 1.0f;
  f.settings.show_grid = false;
  f.frame();
  g = grid_of(f.painter);
  EXPECT_TRUE(g.xs.empty() && !g.outline);
}

TEST(CanvasGrid, StartsAtTheFloorOriginAndRunsToTheCanvasEdge) {
  CanvasFixture f;
  f.settings.grid_size = 100.0f;
  f.state.pan = {250.0f, 0.0f}; // origin at x = 250
  f.frame();
  const GridLines g = grid_of(f.painter);
  // Vertical lines run from the origin at 250 in 100-pixel steps while below 800. Horizontal lines
  // run from 0 while below 500.
  EXPECT_EQ(g.xs, (std::vector<float>{250, 350, 450, 550, 650, 750}));
  EXPECT_EQ(g.ys, (std::vector<float>{0, 100, 200, 300, 400}));
}

TEST(CanvasGrid, FarPanDrawsTheSameLinesQuickly) {
  CanvasFixture f;
  f.settings.grid_size = 20.0f;
  f.state.pan = {-2.0e7f, -2.0e7f}; // origin far left of and above the canvas
  f.frame();
  const GridLines g = grid_of(f.painter);
  // Lines count only from the canvas edge, so a pan of -2e7 yields the same 40 and 25 lines as no
  // pan.
  ASSERT_EQ(g.xs.size(), 40u); // every 20 pixels across 800
  ASSERT_EQ(g.ys.size(), 25u);
  EXPECT_FLOAT_EQ(g.xs.front(), 0.0f); // -2e7 is a multiple of 20
  EXPECT_FLOAT_EQ(g.xs[1] - g.xs[0], 20.0f);
}

} // namespace
} // namespace plantora::ui
