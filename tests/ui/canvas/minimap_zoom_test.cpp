/*
 * Checks the minimap's layout, painting and click-to-recentre, and the zoom-to-fit and
 * zoom-to-selection commands, against worked pixel numbers. Each test fills a CanvasFixture's
 * floor and runs frame() before the call under test. It then reads either the painter's recorded
 * ops or the state's zoom and pan.
 */
#include "ui/canvas/canvas_fixture.hpp"
#include "ui/canvas/minimap.hpp"
#include "ui/canvas/zoom_fit.hpp"

#include <gtest/gtest.h>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;

TEST(Minimap, FloorAreaKeepsTheViewBoxShape) {
  // The box is 150 square and sits 10 pixels in from the left and bottom, so y runs from 800 - 10
  // - 150 = 640 to 790.
  const ScreenRect canvas{{0, 0}, {1000, 800}};
  // An 800 x 500 view scales to 150 x 93.75 and is centred vertically, (150 - 93.75) / 2 = 28.125
  // below the box top. The portrait case is the same turned, and a square view fills the box.
  struct Case {
    float vw, vh;
    Vec2 min, size;
  } cases[] = {{800, 500, {10, 640 + 28.125f}, {150, 93.75f}},
               {500, 800, {10 + 28.125f, 640}, {93.75f, 150}},
               {300, 300, {10, 640}, {150, 150}}};
  for (const Case& c : cases) {
    const MinimapGeometry g = minimap_geometry(canvas, 150, c.vw, c.vh);
    EXPECT_EQ(g.box, (ScreenRect{{10, 640}, {160, 790}}));
    EXPECT_FLOAT_EQ(g.floor_min.x, c.min.x);
    EXPECT_FLOAT_EQ(g.floor_min.y, c.min.y);
    EXPECT_FLOAT_EQ(g.floor_size.x, c.size.x);
    EXPECT_FLOAT_EQ(g.floor_size.y, c.size.y);
    EXPECT_TRUE(g.usable);
  }
  // A zero-sized view has no shape to keep, so the geometry is flagged unusable.
  EXPECT_FALSE(minimap_geometry(canvas, 150, 0, 0).usable);
}

TEST(Minimap, PaintsElementsPlainlyAndTheViewport) {
  CanvasFixture f;
  f.floor.add_element(rect_element("room", 0, 0, 400, 250));
  f.element("room").rotation = 1.0f; // shown unrotated
  f.floor.add_element(testing::shape_element(
      "path", drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::LineTo{{10, 10}}}}));
  f.state.selected_ids = {"room"};
  // A frame runs first so the state has a canvas to map from; clearing the ops afterwards leaves
  // only the minimap's.
  f.frame();
  f.painter.ops.clear();
  draw_minimap(f.painter, f.state, f.floor, {});
  // Canvas 800 x 500: box (10, 340)-(160, 490), floor area 150 x 93.75 from y 368.125; m 0.1875.
  const auto fills = f.painter.of(PaintKind::RectFilled);
  ASSERT_EQ(fills.size(), 4u); // box, the room, the viewport, the caption's plate
  EXPECT_EQ(fills[0]->radius, 4.0f);
  EXPECT_EQ(fills[1]->color, (Rgba{100, 200, 255, 150}));
  // Only the room shows, as its unrotated rectangle: 400 x 0.1875 = 75 wide and 250 x 0.1875 =
  // 46.875 high, from the floor area's corner.
  EXPECT_EQ(fills[1]->points, (std::vector<Vec2>{{10, 368.125f}, {85, 368.125f + 46.875f}}));
  // At this fit the whole floor is on screen, so the viewport covers the entire floor area.
  EXPECT_EQ(fills[2]->points, (std::vector<Vec2>{{10, 368.125f}, {160, 368.125f + 93.75f}}));
  EXPECT_EQ(fills[2]->color, (Rgba{100, 200, 255, 40}));
  EXPECT_TRUE(f.painter.of(PaintKind::Polyline).empty()); // no path
  const auto texts = f.painter.of(PaintKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "Minimap");
  // The caption sits 4 right of and 2 below the box's top-left corner (10, 340).
  EXPECT_EQ(texts[0]->points[0], (Vec2{14, 342}));
  // The caption lies on an opaque plate drawn after the viewport, so its outline passes beneath.
  EXPECT_EQ(fills[3]->color.a, 255);
  EXPECT_LE(fills[3]->points[0].x, 14.0f);
  EXPECT_LE(fills[3]->points[0].y, 342.0f);
  EXPECT_GT(fills[3]->points[1].y, 342.0f + 9.0f);
  EXPECT_GT(fills[3], fills[2]); // pointers into the ops, in painting order
  EXPECT_GT(texts[0], fills[3]);

  f.state.show_minimap = false;
  f.painter.ops.clear();
  draw_minimap(f.painter, f.state, f.floor, {});
  // With the minimap off, nothing is painted, not even the box.
  EXPECT_TRUE(f.painter.ops.empty());
}

TEST(Minimap, ClickRecentresOnThePointedFloorPoint) {
  for (float zoom : {0.5f, 1.0f, 3.0f}) {
    CanvasFixture f;
    f.state.zoom = zoom;
    f.state.pan = {123, -45};
    f.frame();
    InputFrame click;
    click.clicked = true;
    click.interact_pos = Vec2{85, 368.125f + 46.875f}; // the floor area's centre
    draw_minimap(f.painter, f.state, f.floor, click);
    f.frame();
    // Whatever the zoom and earlier pan, the floor centre ends on the 800 x 500 canvas centre, and
    // only the pan changes.
    const Vec2 centre = f.state.to_screen({400, 250});
    EXPECT_NEAR(centre.x, 400, 1e-3) << zoom;
    EXPECT_NEAR(centre.y, 250, 1e-3) << zoom;
    EXPECT_FLOAT_EQ(f.state.zoom, zoom);
  }
}

TEST(ZoomFit, WorkedExamples) {
  // Each expected zoom is the smaller of 800 / width and 500 / height, divided by 1.2 and capped
  // at 10, so 100 x 50 gives 8 / 1.2. Each pan is (400, 250) minus the room centre, times zoom and
  // the 1.25 fit: (400 - 150) x 6.6667 x 1.25 = 2083.33.
  struct Case {
    drawing::Rect room;
    float zoom;
    Vec2 pan;
  } cases[] = {{{0, 0, 800, 500}, 0.8333333f, {0, 0}},
               {{100, 100, 100, 50}, 6.6666665f, {2083.3333f, 1041.6666f}},
               {{399, 249, 2, 2}, 10.0f, {(400 - 400) * 12.5f, 0}}};
  for (const Case& c : cases) {
    CanvasFixture f;
    f.rect = {{0, 0}, {1000, 800}};
    f.floor.add_element(rect_element("r", c.room.x, c.room.y, c.room.width, c.room.height));
    f.frame();
    zoom_to_fit(f.state, f.floor);
    EXPECT_NEAR(f.state.zoom, c.zoom, 1e-5);
    EXPECT_NEAR(f.state.pan.x, c.pan.x, 1e-2);
    EXPECT_NEAR(f.state.pan.y, c.pan.y, 1e-2);
    f.frame();
    const Vec2 centre =
        f.state.to_screen({c.room.x + c.room.width / 2, c.room.y + c.room.height / 2});
    EXPECT_NEAR(centre.x, 500, 1e-2);
    EXPECT_NEAR(centre.y, 400, 1e-2);
  }
}

TEST(ZoomFit, CasesThatLeaveTheViewAlone) {
  CanvasFixture f;
  f.state.zoom = 2;
  f.state.pan = {5, 5};
  zoom_to_fit(f.state, f.floor); // never shown: dropped
  EXPECT_EQ(f.state.zoom, 2);
  f.frame();
  f.floor.add_element(testing::shape_element("wall", drawing::Line{{0, 100}, {300, 100}}));
  zoom_to_fit(f.state, f.floor); // no height
  EXPECT_EQ(f.state.zoom, 2);
  zoom_to_selection(f.state, f.floor); // nothing selected
  EXPECT_EQ(f.state.zoom, 2);
  f.floor.add_element(rect_element("hidden", 0, 0, 10, 10));
  f.element("hidden").visible = false;
  f.state.selected_ids = {"hidden", "gone"};
  // Only a hidden element and an id no element has are selected, so there is nothing to fit.
  zoom_to_selection(f.state, f.floor);
  EXPECT_EQ(f.state.zoom, 2);
  EXPECT_EQ(f.state.pan, (Vec2{5, 5}));

  f.floor.viewbox_width = -800; // no usable view to fit into
  f.floor.add_element(rect_element("room", 0, 0, 10, 10));
  zoom_to_fit(f.state, f.floor);
  EXPECT_EQ(f.state.zoom, 2);

  f.floor.elements.clear(); // an empty floor resets the view
  zoom_to_fit(f.state, f.floor);
  EXPECT_EQ(f.state.zoom, 1);
  EXPECT_EQ(f.state.pan, Vec2{});
}

TEST(ZoomFit, SelectionFitsOnlyTheSelectedElements) {
  CanvasFixture f;
  f.rect = {{0, 0}, {1000, 800}};
  f.floor.add_element(rect_element("a", 0, 0, 800, 500));
  f.floor.add_element(rect_element("b", 100, 100, 100, 50));
  f.state.selected_ids = {"b"};
  f.frame();
  zoom_to_selection(f.state, f.floor);
  // This matches the 100 x 50 room alone in WorkedExamples, so the larger unselected "a" plays no
  // part.
  EXPECT_NEAR(f.state.zoom, 6.6666665f, 1e-5);
}

} // namespace
} // namespace plantora::ui
