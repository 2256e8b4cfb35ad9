#include "ui/canvas/canvas_fixture.hpp"
#include "ui/canvas/layer_split.hpp"
#include "ui/canvas/minimap.hpp"
#include "ui/paint/replay_layer_cache.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;
using testing::shape_element;

struct LayeredFixture : CanvasFixture {
  ReplayLayerCache cache;

  LayeredFixture() {
    floor.add_element(rect_element("a", 10, 10, 100, 60));
    floor.add_element(shape_element("b", drawing::Polygon{{{200, 20}, {300, 40}, {250, 120}}}));
    floor.add_element(rect_element("c", 400, 200, 80, 80));
    floor.add_element(shape_element("d", drawing::Line{{500, 10}, {600, 90}}));
    floor.add_element(rect_element("e", 80, 300, 50, 50));
    state.selected_ids = {"c"};
    state.selected_id = "c";
  }
  // The ops of the same frame painted without retained layers.
  std::vector<PaintOp> direct(const InputFrame& in = {}) {
    LayerCache* kept = std::exchange(state.layers, nullptr);
    RecordingPainter p;
    state.update_view(rect, floor);
    state.paint(p, floor, settings, in);
    state.layers = kept;
    return p.ops;
  }
  // Paints one frame through the cache (no input handled) and returns the repaints it took.
  int paint(const InputFrame& in = {}) {
    state.layers = &cache;
    const int before = cache.repaints();
    painter.ops.clear();
    state.update_view(rect, floor);
    state.paint(painter, floor, settings, in);
    return cache.repaints() - before;
  }
};

TEST(LayerCache, RetainedFramesPaintWhatDirectFramesPaint) {
  LayeredFixture f;
  EXPECT_EQ(f.paint(), 1);
  EXPECT_EQ(f.painter.ops, f.direct());
  EXPECT_EQ(f.paint(), 0);
  EXPECT_EQ(f.painter.ops, f.direct());

  // Mid-move: the layers below and above the selection's run stay, the run itself is live.
  f.state.selected_ids = {"b", "d"};
  f.state.drag_mode = DragMode::Moving;
  EXPECT_EQ(f.paint(), 2);
  EXPECT_EQ(f.painter.ops, f.direct());
  for (int step = 0; step < 3; ++step) {
    std::get<drawing::Line>(f.element("d").shape.kind).end.x += 5.0f;
    std::get<drawing::Rect>(f.element("c").shape.kind).x += 5.0f; // between b and d: live too
    EXPECT_EQ(f.paint(), 0);
    EXPECT_EQ(f.painter.ops, f.direct());
  }
  f.state.drag_mode = DragMode::Idle;
  EXPECT_EQ(f.paint(), 1);
  EXPECT_EQ(f.painter.ops, f.direct());
}

TEST(LayerCache, AnyChangeOfWhatIsPaintedRepaints) {
  struct Case {
    const char* name;
    std::function<void(LayeredFixture&)> change;
    int repaints;
  } cases[] = {
      {"nothing", [](LayeredFixture&) {}, 0},
      {"line mirrored across x = 0 (only the sign bits change)",
       [](LayeredFixture& f) {
         f.element("d").shape = drawing::Line{{-500, 10}, {-600, 90}};
       },
       1},
      {"element moved",
       [](LayeredFixture& f) { std::get<drawing::Rect>(f.element("a").shape.kind).x += 0.25f; }, 1},
      {"element renamed", [](LayeredFixture& f) { f.element("e").name = "Kitchen"; }, 1},
      {"element restyled",
       [](LayeredFixture& f) {
         f.element("b").style.fill = drawing::Color{1, 2, 3, 4};
       },
       1},
      {"element rotated", [](LayeredFixture& f) { f.element("a").rotation = 0.5f; }, 1},
      {"outline added",
       [](LayeredFixture& f) {
         f.element("c").style.stroke = drawing::Color{0, 0, 0, 255};
       },
       1},
      {"outline widened", [](LayeredFixture& f) { f.element("c").style.stroke_width += 1.0f; }, 1},
      {"element hidden", [](LayeredFixture& f) { f.element("d").visible = false; }, 1},
      {"layer hidden",
       [](LayeredFixture& f) {
         drawing::Layer hidden{1, "Hidden", false, false};
         f.floor.layers.push_back(hidden);
         f.element("a").layer_id = 1;
       },
       1},
      {"element added",
       [](LayeredFixture& f) { f.floor.add_element(rect_element("f", 1, 1, 9, 9)); }, 1},
      {"element removed", [](LayeredFixture& f) { f.floor.elements.pop_back(); }, 1},
      {"elements reordered",
       [](LayeredFixture& f) { std::swap(f.floor.elements[0], f.floor.elements[4]); }, 1},
      {"selection grows", [](LayeredFixture& f) { f.state.selected_ids.insert("a"); }, 1},
      {"selection cleared", [](LayeredFixture& f) { f.state.selected_ids.clear(); }, 1},
      {"primary only (drawn without marks)", [](LayeredFixture& f) { f.state.selected_id = "a"; },
       0},
      {"zoom", [](LayeredFixture& f) { f.state.zoom = 1.5f; }, 1},
      {"pan",
       [](LayeredFixture& f) {
         f.state.pan = {3, 0};
       },
       1},
      {"canvas resized", [](LayeredFixture& f) { f.rect.max.x = 700; }, 1},
      {"grid size", [](LayeredFixture& f) { f.settings.grid_size = 25; }, 1},
      {"grid off", [](LayeredFixture& f) { f.settings.show_grid = false; }, 1},
      {"view box", [](LayeredFixture& f) { f.floor.viewbox_height = 400; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredFixture f;
    f.paint();
    c.change(f);
    EXPECT_EQ(f.paint(), c.repaints);
    EXPECT_EQ(f.painter.ops, f.direct());
  }
}

TEST(LayerCache, PreviewsFollowThePointerOverTheKeptLayer) {
  LayeredFixture f;
  f.state.drawing_polygon = true;
  f.state.polygon_points = {{100, 100}, {200, 100}};
  f.paint(CanvasFixture::hover({300, 300}));
  for (Vec2 p : {Vec2{310, 320}, Vec2{420, 100}}) {
    const InputFrame in = CanvasFixture::hover(p);
    EXPECT_EQ(f.paint(in), 0);
    EXPECT_EQ(f.painter.ops, f.direct(in));
    const PaintOp* band = f.painter.of(PaintKind::Line).back();
    EXPECT_EQ(band->points[1], p);
  }
}

TEST(LayerCache, TheMinimapKeepsItsOwnLayers) {
  LayeredFixture f;
  f.state.layers = &f.cache;
  auto frame = [&] {
    f.frame();
    draw_minimap(f.painter, f.state, f.floor, {});
  };
  frame();
  ASSERT_EQ(f.cache.layers.count(LAYER_MINIMAP_BELOW), 1u);
  const std::vector<PaintOp> first = f.painter.ops;
  const int repaints = f.cache.repaints();
  frame();
  EXPECT_EQ(f.cache.repaints(), repaints);
  EXPECT_EQ(f.painter.ops, first);
  f.state.selected_ids.insert("a"); // shown in both the canvas and the minimap
  frame();
  EXPECT_EQ(f.cache.repaints(), repaints + 2);
}

} // namespace
} // namespace plantora::ui

namespace plantora::ui {
namespace {

// The selection marks of a split, for selections small and large enough to fill the quick
// filter, and with the split's buffers reused from a larger floor.
TEST(LayerSplit, MarksExactlyTheSelectedVisibleElements) {
  CanvasFixture f;
  for (int i = 0; i < 5000; ++i)
    f.floor.add_element(testing::rect_element("r" + std::to_string(i), 0, 0, 1, 1));
  f.floor.elements[7].visible = false;
  LayerSplit split;
  for (int every : {1, 3, 97, 5001}) {
    f.state.selected_ids.clear();
    for (int i = 0; i < 5000; i += every)
      f.state.selected_ids.insert("r" + std::to_string(i));
    f.state.selected_ids.insert("not on the floor");
    split_layers(f.state, f.floor, split);
    ASSERT_EQ(split.visible.size(), 4999u);
    ASSERT_EQ(split.selected.size(), 4999u);
    for (std::size_t i = 0; i < split.visible.size(); ++i) {
      ASSERT_EQ(split.selected[i] != 0, f.state.selected_ids.contains(split.visible[i]->id))
          << "every " << every << " at " << i;
    }
  }
  f.state.selected_ids.clear();
  f.floor.elements.resize(10);
  split_layers(f.state, f.floor, split);
  EXPECT_EQ(split.visible.size(), 9u);
  EXPECT_TRUE(split.selected.empty());
}

} // namespace
} // namespace plantora::ui
