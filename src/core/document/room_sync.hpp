#pragma once
// The rooms of the configuration following the floors in every frame: what
// `Project::sync_config_from_floors` does, at the cost of what changed since the last call when
// the rooms still hold what that call left.

#include "document/project.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace plantora::document {

class RoomSync {
public:
  // Leaves `project.config` exactly as `project.sync_config_from_floors()` would.
  void sync(Project& project);

private:
  struct Element {
    std::string id;
    std::string name;
    std::uint64_t centre = 0; // the bits of x and y
    std::uint32_t room = 0;   // index into `rooms`
    bool last = false;        // the last element of its id, whose values the room takes
  };
  struct Room {
    std::string key;
    std::string name;
    std::uint64_t centre = 0;
  };
  // What the last sync read from a floor and left in its rooms, in the map's order.
  struct FloorState {
    std::vector<Element> elements;
    std::vector<Room> rooms;
  };

  static bool rooms_unchanged(const FloorState& state, const FloorConfig& config);
  static bool sync_changed(FloorState& state, const Floor& floor, FloorConfig& config);
  static void sync_full(FloorState& state, const Floor& floor, FloorConfig& config);

  std::vector<FloorState> floors_;
};

} // namespace plantora::document
