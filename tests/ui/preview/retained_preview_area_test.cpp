/*
 * Checks that `RetainedPreviewArea`, which paints the preview into cached layers (one for the
 * floor and a run of bands for room boxes), shows exactly what a direct `paint_preview_area`
 * painting shows. `ReplayLayerCache` counts repaints per layer slot, so the tests can tell which
 * layers a change redid and that an unchanged frame redoes none.
 */
#include "ui/preview/retained_preview_area.hpp"

#include "ui/paint/recording_painter.hpp"
#include "ui/paint/replay_layer_cache.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace plantora::ui {
namespace {

// A floor of every shape kind on two layers, with a configuration floor and some readings.
struct Scene {
  document::Floor floor{"ground", "Ground"};
  document::FloorConfig config{"ground", "Ground", "", {}};
  preview::SensorValues values;
  // The area does not start at the origin, so the retained layers must place their pictures with
  // the same offset as the direct painting.
  ScreenRect area{{10, 30}, {850, 270}};

  Scene() {
    floor.viewbox_width = 400;
    floor.viewbox_height = 100;
    // Elements alternate between layer 0 and this layer 7, so toggling its visibility hides every
    // second room.
    floor.layers.push_back({7, "Upper", true, false});
    for (int i = 0; i < 8; ++i) {
      drawing::Element e;
      e.id = "room_" + std::to_string(i + 1);
      e.name = "Room " + std::to_string(i + 1);
      const float x = 40.0f * static_cast<float>(i);
      // The kinds repeat every four elements, so each of rectangle, polygon, line and path appears
      // twice among the eight rooms.
      switch (i % 4) {
      case 0:
        e.shape.kind = drawing::Rect{x, 10, 30, 20};
        break;
      case 1:
        e.shape.kind = drawing::Polygon{{{x, 40}, {x + 30, 40}, {x + 15, 70}}};
        break;
      case 2:
        e.shape.kind = drawing::Line{{x, 80}, {x + 30, 90}};
        break;
      default:
        e.shape.kind = drawing::Path{{drawing::MoveTo{{x, 0}}, drawing::LineTo{{x + 5, 5}}}};
      }
      e.layer_id = i % 2 == 0 ? 0 : 7;
      floor.add_element(e);
      // Every element gets a configured room with one temperature sensor, its centre x at the
      // shape's start plus 15.
      config.rooms[e.id] = {e.name, x + 15, 50, {{"temperature", {"", "C", {}, {}}}}};
    }
    // One room has a reading, one a failure and the rest none, so all three kinds of sensor line
    // are drawn.
    values.floors["ground"]["room_1"]["temperature"] = preview::SensorValue::reading(21.5, "C");
    values.floors["ground"]["room_2"]["temperature"] =
        preview::SensorValue::failure("Timeout", "C");
  }

  // Paints the scene with no layers at all; every retained painting is compared against this.
  std::vector<PaintOp> direct(const document::FloorConfig* cfg) {
    RecordingPainter p;
    paint_preview_area(p, area, floor, cfg, values);
    return p.ops;
  }
};

// Passing a null cache exercises the retained area without any layer storage.
std::vector<PaintOp> retained(RetainedPreviewArea& r, LayerCache* cache, Scene& s,
                              const document::FloorConfig* cfg) {
  RecordingPainter p;
  r.paint(p, cache, s.area, s.floor, cfg, s.values);
  return p.ops;
}

// Small bands, so that the eight rooms of the scene span several of them.
constexpr BoxBanding SMALL_BANDS{3, 2};

// Every change that shows repaints a layer, and what the layers show together is always the
// direct painting, also as rooms come and go and so move between bands.
TEST(RetainedPreviewArea, ShowsWhatADirectPaintingShowsAfterRandomChanges) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area(SMALL_BANDS);
  ASSERT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config));
  // The eight rooms fall into three bands, split 2, 3, 3 as the next test checks, plus one layer
  // for the floor.
  ASSERT_EQ(cache.repaints(), 4); // the floor and three bands

  // Indexes wrap modulo the element count, so any random index picks an element.
  auto element = [&](std::size_t i) -> drawing::Element& {
    return s.floor.elements[i % s.floor.elements.size()];
  };
  auto room = [&](std::size_t i) -> document::RoomConfig& {
    auto it = s.config.rooms.begin();
    std::advance(it, static_cast<long>(i % s.config.rooms.size()));
    return it->second;
  };
  const std::vector<std::function<void(std::size_t, float)>> changes = {
      [&](std::size_t i, float v) {
        // Since kinds repeat every four, i·4 mod 8 is 0 or 4, both rectangles; likewise i·4+1
        // picks polygons and i·4+2 lines.
        if (auto* r = std::get_if<drawing::Rect>(&element(i * 4).shape.kind))
          r->width = v;
      },
      [&](std::size_t i, float v) {
        if (auto* p = std::get_if<drawing::Polygon>(&element(i * 4 + 1).shape.kind))
          p->points[i % 3].y = v;
      },
      [&](std::size_t i, float v) {
        if (auto* l = std::get_if<drawing::Line>(&element(i * 4 + 2).shape.kind))
          l->end.x = v;
      },
      [&](std::size_t i, float) {
        element(i).style.fill = drawing::Color{static_cast<std::uint8_t>(i * 40), 2, 3, 200};
      },
      [&](std::size_t i, float) { element(i).style.stroke = std::nullopt; },
      [&](std::size_t i, float v) { element(i).style.stroke_width = v / 50; },
      [&](std::size_t i, float) { element(i).visible = !element(i).visible; },
      [&](std::size_t, float) { s.floor.layers[1].visible = !s.floor.layers[1].visible; },
      [&](std::size_t, float v) { s.floor.viewbox_width = 100 + v; },
      [&](std::size_t i, float) { room(i).name += "x"; },
      [&](std::size_t i, float v) { room(i).center_y = v; },
      [&](std::size_t i, float) {
        room(i).sensors["co2"] = {"", "ppm", {}, {}};
      },
      [&](std::size_t i, float) { room(i).sensors.begin()->second.unit = "F"; },
      [&](std::size_t i, float) {
        // At least one room is kept.
        if (s.config.rooms.size() > 1) {
          auto it = s.config.rooms.begin();
          std::advance(it, static_cast<long>(i % s.config.rooms.size()));
          s.config.rooms.erase(it);
        }
      },
      [&](std::size_t i, float v) {
        // Keys room_0 to room_11 may overwrite a room, or add one with no element, so rooms can
        // move between bands.
        s.config.rooms["room_" + std::to_string(i % 12)] = {
            "New " + std::to_string(i), v, 40, {{"temperature", {"", "C", {}, {}}}}};
      },
      [&](std::size_t i, float v) {
        std::lock_guard lock(s.values.mutex);
        s.values.floors["ground"]["room_" + std::to_string(i % 8 + 1)]["temperature"] =
            preview::SensorValue::reading(v, "C");
      },
      [&](std::size_t i, float) {
        std::lock_guard lock(s.values.mutex);
        // i % 8 + 1 names room_1 to room_8, the rooms the scene drew.
        s.values.floors["ground"]["room_" + std::to_string(i % 8 + 1)]["temperature"] =
            preview::SensorValue::failure("Status " + std::to_string(i), "C");
      },
      [&](std::size_t i, float) {
        std::lock_guard lock(s.values.mutex);
        s.values.floors["ground"].erase("room_" + std::to_string(i % 8 + 1));
      },
      [&](std::size_t, float v) { s.area.max.x = 600 + v; },
      [&](std::size_t, float v) {
        s.area = {s.area.min + Vec2{0, v / 100}, s.area.max};
      },
  };
  // A fixed seed makes the 300 random steps the same on every run.
  std::mt19937 rng(20240611);
  for (int step = 0; step < 300; ++step) {
    const std::size_t what = rng() % changes.size();
    const std::size_t which = rng() % 64;
    // Values run from 1 to 200, so widths and stroke widths never become zero.
    const float value = static_cast<float>(rng() % 200) + 1.0f;
    // Painted before the change to decide below whether the change shows at all.
    const std::vector<PaintOp> before = s.direct(&s.config);
    changes[what](which, value);
    const std::vector<PaintOp> expected = s.direct(&s.config);
    const int repaints = cache.repaints();
    ASSERT_EQ(retained(area, &cache, s, &s.config), expected) << "change " << what;
    // A change that paints the same may keep the layers; one that shows must repaint one.
    if (expected != before) {
      ASSERT_GT(cache.repaints(), repaints) << "change " << what;
    }
    // The next frame, nothing changed: the pictures are shown again as they are.
    const int after = cache.repaints();
    ASSERT_EQ(retained(area, &cache, s, &s.config), expected);
    ASSERT_EQ(cache.repaints(), after);
  }
}

// A reading repaints the band of its room only; the rooms are split 2, 3, 3 in map order.
TEST(RetainedPreviewArea, AReadingRepaintsOnlyTheBandOfItsRoom) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area(SMALL_BANDS);
  retained(area, &cache, s, &s.config);
  // Band slots start at `PREVIEW_BOX_LAYERS`: rooms 1 to 2 fall in the first band, 3 to 5 in the
  // second, 6 to 8 in the third.
  const struct {
    const char* room;
    int slot;
  } cases[] = {{"room_1", PREVIEW_BOX_LAYERS},     {"room_2", PREVIEW_BOX_LAYERS},
               {"room_3", PREVIEW_BOX_LAYERS + 1}, {"room_5", PREVIEW_BOX_LAYERS + 1},
               {"room_6", PREVIEW_BOX_LAYERS + 2}, {"room_8", PREVIEW_BOX_LAYERS + 2}};
  for (const auto& c : cases) {
    // Repaint counts per slot before the reading, so only the expected slot may grow by one.
    std::map<int, int> before;
    for (const auto& [slot, layer] : cache.layers)
      before[slot] = layer.repaints;
    s.values.floors["ground"][c.room]["temperature"] = preview::SensorValue::reading(30.25, "C");
    ASSERT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config)) << c.room;
    // The comparison adds one for the expected slot and nothing for the others.
    for (const auto& [slot, layer] : cache.layers)
      EXPECT_EQ(layer.repaints, before[slot] + (slot == c.slot)) << c.room << " slot " << slot;
  }
  // A reading for a room that is not configured shows nowhere, nor one of another floor's room
  // with the same key.
  s.values.floors["ground"]["elsewhere"]["temperature"] = preview::SensorValue::reading(1, "C");
  // Readings are looked up by floor key first, so room_1 on another floor leaves this floor's
  // boxes alone.
  s.values.floors["upstairs"]["room_1"]["temperature"] = preview::SensorValue::reading(2, "C");
  const int repaints = cache.repaints();
  EXPECT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config));
  EXPECT_EQ(cache.repaints(), repaints);
}

TEST(BoxBands, SplitsRoomsIntoFewConsecutiveRuns) {
  const struct {
    std::size_t rooms;
    std::size_t bands;
  } cases[] = {{0, 0}, {1, 1}, {128, 1}, {129, 2}, {1000, 8}, {10'000, 8}};
  // From the cases, default banding gives zero bands for no rooms, one up to 128 rooms, two at
  // 129, and at most eight.
  for (const auto& c : cases)
    EXPECT_EQ(box_band_count(c.rooms, {}), c.bands) << c.rooms;
  // A caller cannot ask for more bands than there are slots.
  EXPECT_EQ(box_band_count(100, {50, 1}), std::size_t{PREVIEW_MAX_BOX_BANDS});
}

TEST(RetainedPreviewArea, KeepsTheLayerWhileOnlyUndrawnThingsChange) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area(SMALL_BANDS);
  retained(area, &cache, s, &s.config);
  s.floor.elements[0].name = "Renamed";
  s.floor.elements[0].rotation = 30;                                        // drawn unrotated
  std::get<drawing::Path>(s.floor.elements[3].shape.kind).segments.clear(); // paths not drawn
  // The sensor's URL is not part of any box line, so changing it leaves the layers as they are.
  s.config.rooms.begin()->second.sensors.begin()->second.url = "http://other";
  EXPECT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config));
  // Still four repaints: only those of the first painting.
  EXPECT_EQ(cache.repaints(), 4);
}

TEST(RetainedPreviewArea, WithoutConfigurationOrCacheMatchesTheDirectPainting) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area;
  EXPECT_EQ(retained(area, &cache, s, nullptr), s.direct(nullptr));
  // Readings show only through boxes: without a configuration floor they change nothing.
  s.values.floors["ground"]["room_1"]["temperature"] = preview::SensorValue::reading(3, "C");
  EXPECT_EQ(retained(area, &cache, s, nullptr), s.direct(nullptr));
  // One repaint in all: the floor layer on the first frame; without configuration there are no
  // bands and the reading does not repaint.
  EXPECT_EQ(cache.repaints(), 1);

  RetainedPreviewArea uncached;
  // Without a cache the retained area still paints everything itself and matches the direct
  // painting.
  EXPECT_EQ(retained(uncached, nullptr, s, &s.config), s.direct(&s.config));
  EXPECT_EQ(retained(uncached, nullptr, s, nullptr), s.direct(nullptr));
}

} // namespace
} // namespace plantora::ui
