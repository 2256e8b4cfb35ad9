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
  ScreenRect area{{10, 30}, {850, 270}};

  Scene() {
    floor.viewbox_width = 400;
    floor.viewbox_height = 100;
    floor.layers.push_back({7, "Upper", true, false});
    for (int i = 0; i < 8; ++i) {
      drawing::Element e;
      e.id = "room_" + std::to_string(i + 1);
      e.name = "Room " + std::to_string(i + 1);
      const float x = 40.0f * static_cast<float>(i);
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
      config.rooms[e.id] = {e.name, x + 15, 50, {{"temperature", {"", "C", {}, {}}}}};
    }
    values.rooms["room_1"]["temperature"] = preview::SensorValue::reading(21.5, "C");
    values.rooms["room_2"]["temperature"] = preview::SensorValue::failure("Timeout", "C");
  }

  std::vector<PaintOp> direct(const document::FloorConfig* cfg) {
    RecordingPainter p;
    paint_preview_area(p, area, floor, cfg, values);
    return p.ops;
  }
};

std::vector<PaintOp> retained(RetainedPreviewArea& r, LayerCache* cache, Scene& s,
                              const document::FloorConfig* cfg) {
  RecordingPainter p;
  r.paint(p, cache, s.area, s.floor, cfg, s.values);
  return p.ops;
}

// Every change that shows repaints the layer, and what it shows is always the direct painting.
TEST(RetainedPreviewArea, ShowsWhatADirectPaintingShowsAfterRandomChanges) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area;
  ASSERT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config));
  ASSERT_EQ(cache.repaints(), 1);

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
      [&](std::size_t, float) {
        if (s.config.rooms.size() > 1)
          s.config.rooms.erase(s.config.rooms.begin());
      },
      [&](std::size_t i, float v) {
        std::lock_guard lock(s.values.mutex);
        s.values.rooms["room_" + std::to_string(i % 8 + 1)]["temperature"] =
            preview::SensorValue::reading(v, "C");
      },
      [&](std::size_t i, float) {
        std::lock_guard lock(s.values.mutex);
        s.values.rooms["room_" + std::to_string(i % 8 + 1)]["temperature"] =
            preview::SensorValue::failure("Status " + std::to_string(i), "C");
      },
      [&](std::size_t i, float) {
        std::lock_guard lock(s.values.mutex);
        s.values.rooms.erase("room_" + std::to_string(i % 8 + 1));
      },
      [&](std::size_t, float v) { s.area.max.x = 600 + v; },
      [&](std::size_t, float v) {
        s.area = {s.area.min + Vec2{0, v / 100}, s.area.max};
      },
  };
  std::mt19937 rng(20240611);
  for (int step = 0; step < 300; ++step) {
    const std::size_t what = rng() % changes.size();
    const std::size_t which = rng() % 64;
    const float value = static_cast<float>(rng() % 200) + 1.0f;
    const std::vector<PaintOp> before = s.direct(&s.config);
    changes[what](which, value);
    const std::vector<PaintOp> expected = s.direct(&s.config);
    const int repaints = cache.repaints();
    ASSERT_EQ(retained(area, &cache, s, &s.config), expected) << "change " << what;
    // A change that paints the same may keep the layer; one that shows must repaint it.
    if (expected != before) {
      ASSERT_EQ(cache.repaints(), repaints + 1) << "change " << what;
    }
    // The next frame, nothing changed: the picture is shown again as it is.
    ASSERT_EQ(retained(area, &cache, s, &s.config), expected);
    ASSERT_LE(cache.repaints(), repaints + 1);
  }
}

TEST(RetainedPreviewArea, KeepsTheLayerWhileOnlyUndrawnThingsChange) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area;
  retained(area, &cache, s, &s.config);
  s.floor.elements[0].name = "Renamed";
  s.floor.elements[0].rotation = 30;                                        // drawn unrotated
  std::get<drawing::Path>(s.floor.elements[3].shape.kind).segments.clear(); // paths not drawn
  s.config.rooms.begin()->second.sensors.begin()->second.url = "http://other";
  EXPECT_EQ(retained(area, &cache, s, &s.config), s.direct(&s.config));
  EXPECT_EQ(cache.repaints(), 1);
}

TEST(RetainedPreviewArea, WithoutConfigurationOrCacheMatchesTheDirectPainting) {
  Scene s;
  ReplayLayerCache cache;
  RetainedPreviewArea area;
  EXPECT_EQ(retained(area, &cache, s, nullptr), s.direct(nullptr));
  // Readings show only through boxes: without a configuration floor they change nothing.
  s.values.rooms["room_1"]["temperature"] = preview::SensorValue::reading(3, "C");
  EXPECT_EQ(retained(area, &cache, s, nullptr), s.direct(nullptr));
  EXPECT_EQ(cache.repaints(), 1);

  RetainedPreviewArea uncached;
  EXPECT_EQ(retained(uncached, nullptr, s, &s.config), s.direct(&s.config));
  EXPECT_EQ(retained(uncached, nullptr, s, nullptr), s.direct(nullptr));
}

} // namespace
} // namespace plantora::ui
