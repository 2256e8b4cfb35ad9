#pragma once
// The rooms of the configuration following the floors in every frame: what
// `Project::sync_config_from_floors` does, at the cost of what changed since the last call when
// the rooms still hold what that call left.

#include "document/project.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plantora::document {

// A room whose name or centre a sync changed: its index in its floor's rooms (key order) and
// its record, valid until the configuration changes again.
struct RoomChange {
  std::uint32_t room = 0;
  const RoomConfig* config = nullptr;
};

// What one sync did, for a cache of the configuration's text that was brought up to date right
// after the sync before (`generation` - 1).
struct RoomSyncReport {
  struct Floor {
    // The rooms were found exactly (keys, names, centres, sensors) as the sync before left
    // them, and only those in `changed` were then given new names or centres.
    bool kept = false;
    std::vector<RoomChange> changed; // in room order
  };
  std::uint64_t generation = 0;
  std::vector<Floor> floors; // paired by position; floors without a configuration floor have none
};

class RoomSync {
public:
  // Leaves `project.config` exactly as `project.sync_config_from_floors()` would.
  const RoomSyncReport& sync(Project& project);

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
    std::map<std::string, SensorConfig> sensors;
    const void* entry = nullptr; // where the map held it at the last walk; only prefetched
  };
  // What the last sync read from a floor and left in its rooms, in the map's order.
  struct FloorState {
    std::vector<Element> elements;
    std::vector<Room> rooms;
  };

  static bool rooms_unchanged(FloorState& state, const FloorConfig& config);
  static bool sync_changed(FloorState& state, const Floor& floor, FloorConfig& config,
                           std::vector<RoomChange>& changed);
  static void sync_full(FloorState& state, const Floor& floor, FloorConfig& config);

  std::vector<FloorState> floors_;
  // The configuration's revision when the last sync was done with it.
  std::optional<std::uint64_t> config_revision_;
  RoomSyncReport report_;
};

} // namespace plantora::document
