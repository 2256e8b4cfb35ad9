// The room sync against the plain map-and-set version it replaced, on random floors: duplicate
// ids, rooms no element names any more, new ids, renamed and moved elements, sensors kept.
#include "document/project.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>

namespace plantora::document {
namespace {

void reference_sync(const Floor& floor, FloorConfig& floor_config) {
  auto& rooms = floor_config.rooms;
  std::unordered_set<std::string_view> ids;
  for (const drawing::Element& e : floor.elements) {
    ids.insert(e.id);
    const drawing::Point2 c = e.shape.center();
    auto it = rooms.find(e.id);
    if (it == rooms.end()) {
      rooms.emplace(e.id, RoomConfig{e.name, c.x, c.y, {}});
    } else {
      it->second.name = e.name;
      it->second.center_x = c.x;
      it->second.center_y = c.y;
    }
  }
  std::erase_if(rooms, [&](const auto& entry) { return !ids.contains(entry.first); });
}

drawing::Shape random_shape(std::mt19937& rng) {
  std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
  switch (rng() % 4) {
  case 0:
    return drawing::Rect{coord(rng), coord(rng), 10.0f, 20.0f};
  case 1:
    return drawing::Line{{coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
  case 2:
    return drawing::Polygon{{{coord(rng), coord(rng)}, {coord(rng), coord(rng)}}};
  default:
    return drawing::Path{{drawing::MoveTo{{coord(rng), coord(rng)}}, drawing::Close{}}};
  }
}

// Ids from a pool small enough to repeat, some long enough to cross a machine word.
std::string random_id(std::mt19937& rng, unsigned pool) {
  const unsigned n = rng() % pool;
  return (n % 3 == 0 ? "room_" : n % 3 == 1 ? "a-rather-long-element-id-" : "") + std::to_string(n);
}

TEST(SyncConfigFromFloors, MatchesThePlainVersionOnRandomFloors) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const unsigned pool = 1 + rng() % 60;
    Project p = Project::make_default();
    Floor& floor = p.floors_mut()[0];
    const unsigned elements = rng() % 50;
    for (unsigned i = 0; i < elements; ++i) {
      drawing::Element e;
      e.id = random_id(rng, pool);
      e.name = "name " + std::to_string(rng() % 4);
      e.shape = random_shape(rng);
      floor.add_element(std::move(e));
    }
    auto& rooms = p.config_mut().floors[0].rooms;
    const unsigned existing = rng() % 50;
    for (unsigned i = 0; i < existing; ++i) {
      RoomConfig room{"old " + std::to_string(rng() % 4), 1.0f, 2.0f, {}};
      if (rng() % 2 == 0)
        room.sensors["t"] = SensorConfig{"http://s/" + std::to_string(i), "C", {}, {}};
      rooms[random_id(rng, pool)] = std::move(room);
    }
    FloorConfig expected = p.config().floors[0];
    reference_sync(floor, expected);
    // The sync is run twice: the second run starts from a configuration that matches.
    p.sync_config_from_floors();
    ASSERT_EQ(p.config().floors[0], expected) << "round " << round;
    p.sync_config_from_floors();
    ASSERT_EQ(p.config().floors[0], expected) << "round " << round << ", again";
  }
}

} // namespace
} // namespace plantora::document
