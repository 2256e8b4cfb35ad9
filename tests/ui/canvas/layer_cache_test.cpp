/*
 * These tests check that painting through retained layers (ReplayLayerCache) gives exactly the ops
 * of a direct paint, and repaints a layer only when something it paints has changed.
 * LayeredFixture paints a five-element floor either through the cache, counting repaints, or with
 * state.layers set to null as the reference. Further tests cover previews over a kept layer, the
 * minimap's own layers, and the selection flags of split_layers. A final randomised run checks
 * that the split kept across frames always equals one made afresh.
 */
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
    // The cache is unhooked only for this paint and then restored. The reference frame leaves it
    // untouched, and the next paint() still uses it.
    LayerCache* kept = std::exchange(state.layers, nullptr);
    RecordingPainter p;
    // The view is updated before painting, in both paths, so both paint with the same origin and
    // scale.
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
    // The result is the number of layer repaints this one frame caused, read from the cache's
    // running counter.
    return cache.repaints() - before;
  }
};

TEST(LayerCache, RetainedFramesPaintWhatDirectFramesPaint) {
  LayeredFixture f;
  // The first frame fills one layer. Nothing has changed on the second frame, so it repaints
  // nothing.
  EXPECT_EQ(f.paint(), 1);
  EXPECT_EQ(f.painter.ops, f.direct());
  EXPECT_EQ(f.paint(), 0);
  EXPECT_EQ(f.painter.ops, f.direct());

  // Mid-move: the layers below and above the selection's run stay, the run itself is live.
  f.state.selected_ids = {"b", "d"};
  // With b and d moving, the live run spans b through d. Two layers are painted: a below the run
  // and e above it.
  f.state.drag_mode = DragMode::Moving;
  EXPECT_EQ(f.paint(), 2);
  EXPECT_EQ(f.painter.ops, f.direct());
  for (int step = 0; step < 3; ++step) {
    // Only elements inside the live run change, so the kept layers need no repaint.
    std::get<drawing::Line>(f.element("d").shape.kind).end.x += 5.0f;
    std::get<drawing::Rect>(f.element("c").shape.kind).x += 5.0f; // between b and d: live too
    EXPECT_EQ(f.paint(), 0);
    EXPECT_EQ(f.painter.ops, f.direct());
  }
  f.state.drag_mode = DragMode::Idle;
  // When the drag ends, the floor goes back into a single layer, which takes one repaint.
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
         // The same magnitudes with flipped signs must still count as a change.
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
         // A second layer is added and element a is moved onto it.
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
         // A pan of 3 pixels shifts every painted op, so it must repaint.
         f.state.pan = {3, 0};
       },
       1},
      {"canvas resized", [](LayeredFixture& f) { f.rect.max.x = 700; }, 1},
      {"grid size", [](LayeredFixture& f) { f.settings.grid_size = 25; }, 1},
      {"grid off", [](LayeredFixture& f) { f.settings.show_grid = false; }, 1},
      {"view box", [](LayeredFixture& f) { f.floor.viewbox_height = 400; }, 1},
  };
  // Each case starts from a fresh fixture that has already painted once. Setting only the primary
  // selection is expected to repaint nothing, since the case name says the primary is drawn
  // without marks.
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
  // The first paint fills the layer. After that, pointer moves only redraw the preview on top of
  // it.
  f.paint(CanvasFixture::hover({300, 300}));
  for (Vec2 p : {Vec2{310, 320}, Vec2{420, 100}}) {
    const InputFrame in = CanvasFixture::hover(p);
    EXPECT_EQ(f.paint(in), 0);
    EXPECT_EQ(f.painter.ops, f.direct(in));
    const PaintOp* band = f.painter.of(PaintKind::Line).back();
    // The rubber band is the last line painted, and it ends at the pointer.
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
  // The minimap stores its layer under its own key in the same cache.
  ASSERT_EQ(f.cache.layers.count(LAYER_MINIMAP_BELOW), 1u);
  const std::vector<PaintOp> first = f.painter.ops;
  const int repaints = f.cache.repaints();
  frame();
  EXPECT_EQ(f.cache.repaints(), repaints);
  EXPECT_EQ(f.painter.ops, first);
  f.state.selected_ids.insert("a"); // shown in both the canvas and the minimap
  frame();
  // One selection change repaints one canvas layer and one minimap layer.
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
  // Hiding element 7 leaves 4999 visible elements.
  f.floor.elements[7].visible = false;
  LayerSplit split;
  // A step of 1 selects everything, and a step of 5001 selects only r0. Each round also adds an id
  // that matches no element, which must be ignored.
  for (int every : {1, 3, 97, 5001}) {
    f.state.selected_ids.clear();
    for (int i = 0; i < 5000; i += every)
      f.state.selected_ids.insert("r" + std::to_string(i));
    f.state.selected_ids.insert("not on the floor");
    split_layers(f.state, f.floor, split);
    ASSERT_EQ(split.visible.size(), 4999u);
    // selected holds one flag per visible element, in the same order.
    ASSERT_EQ(split.selected.size(), 4999u);
    for (std::size_t i = 0; i < split.visible.size(); ++i) {
      ASSERT_EQ(split.selected[i] != 0, f.state.selected_ids.contains(split.visible[i]->id))
          << "every " << every << " at " << i;
    }
  }
  f.state.selected_ids.clear();
  // Shrinking to 10 elements reuses the split's buffers from the larger floor. Element 7 is still
  // hidden, so 9 are visible. With nothing selected, the flags come out empty.
  f.floor.elements.resize(10);
  split_layers(f.state, f.floor, split);
  EXPECT_EQ(split.visible.size(), 9u);
  EXPECT_TRUE(split.selected.empty());
}

} // namespace
} // namespace plantora::ui

#include "document/change_detector.hpp"
#include "support/random_edits.hpp"
#include "ui/canvas/view_math.hpp"

#include <random>

namespace plantora::ui {
namespace {

void expect_same_split(const LayerSplit& kept, const LayerSplit& fresh) {
  EXPECT_EQ(kept.visible, fresh.visible);
  EXPECT_EQ(kept.selected, fresh.selected);
  EXPECT_EQ(kept.live_begin, fresh.live_begin);
  EXPECT_EQ(kept.live_end, fresh.live_end);
  EXPECT_EQ(kept.below, fresh.below);
  EXPECT_EQ(kept.above, fresh.above);
}

// Frames as the canvas panel runs them, on a project whose revisions tell the split when the
// floor changed: every split a frame keeps is the one made afresh, through edits of the floors,
// selections (the primary alone too), moves, resizes and rotations (snapped or not, of locked
// elements too), rectangles drawn, floor switches, and retained layers switched on and off. And
// input that changes the floor always moves the revision.
TEST(LayerSplit, AKeptSplitIsTheFreshOne) {
  // Twelve fixed seeds of 250 steps each, so any failure can be replayed.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // pick returns a uniform value from 0 to n - 1. Callers check the element list is not empty
    // before using it.
    auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    document::Project project = document::Project::make_default();
    for (int i = 0; i < 24; ++i)
      project.current_floor_mut().add_element(testing::rect_element(
          "room_" + std::to_string(i), static_cast<float>(i % 6) * 120.0f + 10.0f,
          static_cast<float>(i / 6) * 110.0f + 30.0f, 60.0f, 40.0f));
    CanvasState state;
    CanvasSettings settings;
    settings.snap_to_grid = false;
    settings.snap_to_elements = false;
    drawing::History history;
    ReplayLayerCache cache;
    RecordingPainter painter;
    util::SequenceUuidSource uuids;
    state.uuids = &uuids;
    state.layers = &cache;
    const ScreenRect rect{{0.0f, 0.0f}, {800.0f, 500.0f}};
    Vec2 at;
    for (int step = 0; step < 250; ++step) {
      const document::Floor& shown = project.current_floor();
      const auto& elements = shown.elements;
      auto some_id = [&] { return elements[pick(elements.size())].id; };
      InputFrame in;
      // Kinds 7 and 8 start a drag, and kinds 9 to 11 continue or end one. So drags get the most
      // weight among the twelve kinds.
      const std::size_t kind = pick(12);
      switch (kind) {
      case 0:
        testing::random_edit(project, rng);
        break;
      case 1:
        if (!elements.empty()) {
          const std::string id = some_id();
          // This toggles the id's membership: erase it if it was there, otherwise insert it.
          if (state.selected_ids.erase(id) == 0)
            state.selected_ids.insert(id);
        }
        break;
      case 2:
        if (!elements.empty())
          state.selected_id = some_id(); // drawn just now: primary, not in the set
        break;
      case 3:
        state.selected_ids.clear();
        break;
      case 4:
        if (!elements.empty()) {
          // This flips either the element's visibility or its lock.
          auto& e = project.current_floor_mut().elements[pick(elements.size())];
          (pick(2) == 0 ? e.visible : e.locked) ^= true;
        }
        break;
      case 5:
        project.selected_floor_index = pick(project.floors().size());
        break;
      case 6:
        // A third of the time the tool is toggled, otherwise grid snapping or the layer cache.
        // Turning the cache off exercises both paint paths.
        if (pick(3) == 0)
          settings.tool = settings.tool == Tool::Select ? Tool::Rectangle : Tool::Select;
        else if (pick(2) == 0)
          settings.snap_to_grid = !settings.snap_to_grid;
        else
          state.layers = state.layers != nullptr ? nullptr : &cache;
        break;
      case 7:
      case 8: {
        // A press on an element's middle, a corner of the primary or its rotate handle.
        if (state.drag_mode != DragMode::Idle || elements.empty())
          break;
        const drawing::BoundingBox b = elements[pick(elements.size())].shape.bounding_box();
        const Vec2 mid{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
        // By default the press lands on the middle of a random element's bounding box.
        at = state.to_screen({mid.x, mid.y});
        if (const auto* p = state.selected_id ? find_element(shown, *state.selected_id) : nullptr;
            p != nullptr && pick(2) == 0) {
          const drawing::BoundingBox pb = p->shape.bounding_box();
          // Half the time the press goes on the primary instead: either its top-left corner, or 25
          // pixels above the middle of its top edge.
          at = pick(2) == 0
                   ? state.to_screen(pb.min)
                   : state.to_screen({(pb.min.x + pb.max.x) / 2, pb.min.y}) + Vec2{0.0f, -25.0f};
        }
        in.hovered = true;
        in.hover_pos = in.interact_pos = at;
        in.drag_started = in.dragged = true;
        break;
      }
      default:
        if (state.drag_mode == DragMode::Idle)
          break;
        in.hovered = true;
        if (pick(6) == 0) {
          // One step in six releases the drag. Otherwise the pointer moves by -10 to 10 pixels
          // across and 7 down.
          in.drag_stopped = true;
        } else {
          const Vec2 to = at + Vec2{static_cast<float>(pick(21)) - 10.0f, 7.0f};
          in.dragged = true;
          in.drag_delta = to - at;
          at = to;
        }
        in.hover_pos = in.interact_pos = at;
        break;
      }
      const document::Floor& floor = project.current_floor();
      state.update_view(rect, floor);
      painter.ops.clear();
      // The floors revision is passed so the split can tell from it whether the floor changed
      // since the last frame.
      state.paint(painter, floor, settings, in, project.floors_revision());
      {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        // The split the state kept for this frame must equal split_layers computed from scratch.
        expect_same_split(state.layer_split.last(), split_layers(state, floor));
      }
      // This stops at the first failure, so one bad step does not flood the output across the
      // remaining steps and seeds.
      if (::testing::Test::HasFailure())
        return;
      // Input is handled only when the state says it can act, as the panel does. The fingerprint
      // and revision are taken first so the two can be compared after handle_input.
      if (state.input_can_act(in)) {
        const std::uint64_t before = document::floors_fingerprint(project.floors());
        const std::uint64_t revision = project.floors_revision();
        state.handle_input(in, FloorAccess(project), settings, history);
        // Input that changed the floor took it for writing.
        if (document::floors_fingerprint(project.floors()) != before) {
          EXPECT_NE(project.floors_revision(), revision) << "seed " << seed << " step " << step;
        }
      }
    }
  }
}

} // namespace
} // namespace plantora::ui
