/*
 * Tests drag-end snapping on the canvas: grid snapping of the moved selection, snapping of
 * selected elements onto other visible elements' edge midpoints, and the order of the two. Most
 * tests drag through a CanvasFixture and read back the Rect. The randomized test checks
 * snap_selection_to_elements against reference_snap, a plain linear scan.
 */
#include "ui/canvas/canvas_fixture.hpp"
#include "ui/canvas/snapping.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;

// std::get throws if the shape is not a Rect, which fails the test instead of reading another
// kind.
drawing::Rect rect_of(CanvasFixture& f, const std::string& id) {
  return std::get<drawing::Rect>(f.element(id).shape.kind);
}

TEST(Snapping, GridSnapAtTheEndOfAMove) {
  CanvasFixture f;
  f.settings.snap_to_grid = true;
  f.settings.grid_size = 20.0f;
  f.floor.add_element(rect_element("a", 0, 0, 50, 30));
  drawing::Element locked = rect_element("b", 103, 7, 10, 10);
  locked.locked = true;
  f.floor.add_element(locked);
  f.state.selected_ids = {"a", "b"};
  f.drag({10, 10}, {{57, 19}}); // a's corner to (47, 9) while dragging
  // 47 / 20 = 2.35 rounds to 2 and 9 / 20 = 0.45 rounds to 0, so a's corner lands on (40, 0).
  EXPECT_EQ(rect_of(f, "a").x, 40.0f);
  EXPECT_EQ(rect_of(f, "a").y, 0.0f);
  // The locked one neither follows the pointer nor snaps, so only the other is recorded; the
  // same for one on a locked layer.
  EXPECT_EQ(rect_of(f, "b").x, 103.0f);
  EXPECT_EQ(rect_of(f, "b").y, 7.0f);
  ASSERT_EQ(f.history.undo_stack().size(), 1u);
  f.floor.layers.push_back({1, "Layer 1", true, true});
  f.element("b").locked = false;
  f.element("b").layer_id = 1;
  f.drag({50, 10}, {{57, 19}});
  EXPECT_EQ(rect_of(f, "b").x, 103.0f);
  EXPECT_EQ(rect_of(f, "b").y, 7.0f);
}

TEST(Snapping, ElementSnapUsesTheFirstCandidatePerAxis) {
  struct Case {
    const char* name;
    Vec2 to; // where the dragged 40 x 40 room's top-left corner ends
    drawing::Point2 expect;
  } cases[] = {
      // Target room 200..300 x 100..200: edge midpoints (200,150) (300,150) (250,100)
      // (250,200), centre (250,150).
      {"left edge midpoint by its right corners", {155, 300}, {160, 300}},
      {"top midpoint x by the left corners", {245, 300}, {250, 300}},
      {"both axes", {303, 95}, {300, 100}},
      {"7.9 away snaps", {192.1f, 400}, {200, 400}},
      {"8 away does not", {308, 400}, {308, 400}},
      {"nothing near", {500, 400}, {500, 400}},
  };
  // Each case gets a fresh fixture. In the first case the top-left x 155 is 45 from 200, but the
  // top-right x 195 is 5 away, so x becomes 160. None of the y values 300, 340 or 320 comes close
  // to 150, 100 or 200, so y is unchanged.
  for (const Case& c : cases) {
    CanvasFixture f;
    f.settings.snap_to_elements = true;
    f.floor.add_element(rect_element("target", 200, 100, 100, 100));
    drawing::Element hidden = rect_element("hidden", 0, 0, 800, 500);
    hidden.visible = false; // hidden elements offer no snap points
    f.floor.add_element(hidden);
    f.floor.add_element(rect_element("m", 600, 450, 40, 40));
    f.state.selected_ids = {"m"};
    // m's centre is (620, 470), so the pointer's end at c.to + (20, 20) puts m's top-left corner
    // at c.to.
    f.drag({620, 470}, {{c.to.x + 20, c.to.y + 20}});
    EXPECT_EQ(rect_of(f, "m").x, c.expect.x) << c.name;
    EXPECT_EQ(rect_of(f, "m").y, c.expect.y) << c.name;
  }
}

// The plain scan of every snap point in floor order, as the index must answer it.
void reference_snap(document::Floor& floor, const std::unordered_set<std::string>& ids) {
  // xs and ys pair up as the four edge midpoints: left (min.x, c.y), right, top (c.x, min.y) and
  // bottom. The centre's x and y are already among them. Selected elements are left out, so moving
  // them below cannot change these lists.
  std::vector<float> xs, ys;
  for (const drawing::Element* e : floor.visible_elements()) {
    if (!ids.contains(e->id)) {
      const drawing::BoundingBox b = e->shape.bounding_box();
      const drawing::Point2 c = e->shape.center();
      xs.insert(xs.end(), {b.min.x, b.max.x, c.x, c.x});
      ys.insert(ys.end(), {c.y, c.y, b.min.y, b.max.y});
    }
  }
  // Returns the first value in list order that is strictly closer than SNAP_DISTANCE, not the
  // nearest value, so floor order decides between several candidates.
  auto first_near = [](const std::vector<float>& values, float c) -> std::optional<float> {
    for (float v : values) {
      if (std::fabs(c - v) < SNAP_DISTANCE) {
        return v;
      }
    }
    return std::nullopt;
  };
  for (drawing::Element& e : floor.elements) {
    if (!ids.contains(e.id)) {
      continue;
    }
    const drawing::BoundingBox b = e.shape.bounding_box();
    const drawing::Point2 c = e.shape.center();
    std::optional<float> dx, dy;
    // The candidates are the four corners and then the centre. Each axis keeps the offset from the
    // first candidate that finds a value and ignores the later ones.
    for (drawing::Point2 p : std::array<drawing::Point2, 5>{
             {{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.min.x, b.max.y}, {b.max.x, b.max.y}, c}}) {
      if (!dx) {
        if (auto v = first_near(xs, p.x)) {
          dx = *v - p.x;
        }
      }
      if (!dy) {
        if (auto v = first_near(ys, p.y)) {
          dy = *v - p.y;
        }
      }
    }
    // An axis with no value in reach stays put. Hidden selected elements are moved too, because
    // this loop does not check visibility.
    e.shape.translate(dx.value_or(0.0f), dy.value_or(0.0f));
  }
}

TEST(Snapping, ElementSnapMatchesTheScanOfAllSnapPoints) {
  // Coordinates on a coarse lattice, so ties, repeats and points exactly 8 away are common.
  std::mt19937 rng(7);
  // Left and top edges fall on multiples of 4 and sizes on even values up to 16, so every edge and
  // centre is an integer and exact distances of 8 occur.
  auto coarse = [&](int n) { return static_cast<float>(std::uniform_int_distribution(0, n)(rng)); };
  for (int round = 0; round < 20; ++round) {
    document::Floor floor{"f", "F"};
    std::unordered_set<std::string> ids;
    for (int i = 0; i < 300; ++i) {
      drawing::Element e = rect_element("e" + std::to_string(i), coarse(60) * 4.0f,
                                        coarse(40) * 4.0f, coarse(8) * 2.0f, coarse(8) * 2.0f);
      e.visible = i % 17 != 0;
      if (i % 9 == 0) {
        ids.insert(e.id);
      }
      floor.add_element(std::move(e));
    }
    document::Floor expected = floor;
    reference_snap(expected, ids);
    snap_selection_to_elements(floor, ids);
    ASSERT_EQ(floor.elements, expected.elements) << "round " << round;
  }
}

TEST(Snapping, GridFirstThenElements) {
  CanvasFixture f;
  f.settings.snap_to_grid = true;
  f.settings.snap_to_elements = true;
  f.settings.grid_size = 20.0f;
  f.floor.add_element(rect_element("target", 205, 100, 100, 100));
  // Order matters here. Snapping to elements first would take the corner from 167 to 165 (right
  // edge 207 onto 205), and the grid would then round 165 to 160.
  f.floor.add_element(rect_element("m", 0, 0, 40, 40));
  f.state.selected_ids = {"m"};
  f.drag({20, 20}, {{187, 320}});       // corner to (167, 300), grid to (160, 300), right edge 200
  EXPECT_EQ(rect_of(f, "m").x, 165.0f); // right corners meet the left edge midpoint x = 205
  EXPECT_EQ(rect_of(f, "m").y, 300.0f);
}

} // namespace
} // namespace plantora::ui
