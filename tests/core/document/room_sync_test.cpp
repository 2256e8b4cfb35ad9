#include "document/room_sync.hpp"

#include "../../support/random_edits.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

namespace plantora::document {
namespace {

// The rooms with their centres as bits, so that NaN and -0.0 compare too.
std::string config_text(const FloorPlanConfig& config) {
  std::string out;
  for (const FloorConfig& f : config.floors) {
    out += "floor " + f.id + "\n";
    for (const auto& [key, room] : f.rooms) {
      out += key + " " + room.name + " " +
             std::to_string(std::bit_cast<std::uint32_t>(room.center_x)) + " " +
             std::to_string(std::bit_cast<std::uint32_t>(room.center_y)) + " " +
             std::to_string(room.sensors.size()) + "\n";
    }
  }
  return out;
}

// Edits made to the rooms behind the sync's back: each must be undone or kept exactly as the
// full sync would.
void edit_rooms(Project& p, std::mt19937& rng) {
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  FloorConfig& fc = p.config_mut().floors[pick(p.config_mut().floors.size())];
  switch (pick(4)) {
  case 0:
    fc.rooms["room_" + std::to_string(pick(60))] = RoomConfig{"added", 1.0f, 2.0f, {}};
    break;
  case 1:
    if (!fc.rooms.empty())
      fc.rooms.erase(
          std::next(fc.rooms.begin(), static_cast<std::ptrdiff_t>(pick(fc.rooms.size()))));
    break;
  case 2:
    if (!fc.rooms.empty())
      std::next(fc.rooms.begin(), static_cast<std::ptrdiff_t>(pick(fc.rooms.size())))->second.name =
          "renamed";
    break;
  default:
    if (!fc.rooms.empty())
      std::next(fc.rooms.begin(), static_cast<std::ptrdiff_t>(pick(fc.rooms.size())))
          ->second.center_x = -0.0f;
    break;
  }
}

// Floors reordered or removed without their configuration floors, so that the pairing by
// position moves while the configuration itself stays untouched. Never more floors than
// configuration floors, as `random_edit` expects.
void edit_floors_alone(Project& p, std::mt19937& rng) {
  auto& floors = p.floors_mut();
  if (floors.size() < 2)
    return;
  if (rng() % 2 == 0)
    std::swap(floors.front(), floors.back());
  else
    floors.erase(floors.begin() + static_cast<std::ptrdiff_t>(rng() % floors.size()));
  p.selected_floor_index = 0;
}

TEST(RoomSync, MatchesTheFullSyncThroughRandomEdits) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    Project p = Project::make_default();
    RoomSync sync;
    for (int step = 0; step < 300; ++step) {
      // Mostly several element edits between syncs, as in a drag; at times none.
      const int edits = static_cast<int>(rng() % 4);
      for (int k = 0; k < edits; ++k)
        testing::random_edit(p, rng);
      if (rng() % 8 == 0)
        edit_rooms(p, rng);
      if (rng() % 16 == 0)
        edit_floors_alone(p, rng);
      Project full = p;
      full.sync_config_from_floors();
      sync.sync(p);
      ASSERT_EQ(config_text(p.config()), config_text(full.config()))
          << "seed " << seed << " step " << step;
    }
  }
}

// A drag: the same elements move in every frame, and only their rooms change.
TEST(RoomSync, FollowsMovesAndRenamesOfElementsSharingAnId) {
  Project p = Project::make_default();
  Floor& floor = p.current_floor_mut();
  floor.add_element(testing::rect("room_1", "First", 0, 0));
  floor.add_element(testing::rect("room_2", "Second", 10, 0));
  floor.add_element(testing::rect("room_1", "Last", 20, 0));
  RoomSync sync;
  sync.sync(p);
  p.config_mut().floors[0].rooms["room_2"].sensors["t"] = SensorConfig{"http://h", "C", {}, {}};
  for (int frame = 0; frame < 3; ++frame) {
    floor.elements[0].shape.translate(1.0f, 0.0f); // not the last of its id: no effect
    floor.elements[1].shape.translate(1.0f, 1.0f);
    floor.elements[2].name = "Last " + std::to_string(frame);
    Project full = p;
    full.sync_config_from_floors();
    sync.sync(p);
    EXPECT_EQ(config_text(p.config()), config_text(full.config())) << "frame " << frame;
  }
  const auto& rooms = p.config().floors[0].rooms;
  EXPECT_EQ(rooms.at("room_1").name, "Last 2");
  EXPECT_EQ(rooms.at("room_2").sensors.size(), 1u);
}

} // namespace
} // namespace plantora::document
