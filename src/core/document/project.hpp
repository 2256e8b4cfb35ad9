#pragma once

#include "document/config.hpp"
#include "document/floor.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace plantora::document {

// Each element in turn sets its room's name and centre, so of elements sharing an id the last
// one wins; rooms no element names go, the sensors of the others stay.
void sync_rooms_from_floor(const Floor& floor, FloorConfig& floor_config);

struct Project {
  std::string name = "Untitled Project";
  std::vector<Floor> floors; // never empty
  FloorPlanConfig config;
  std::size_t selected_floor_index = 0; // always < floors.size()

  // The new document: one floor "ground" / "Ground Floor" and its configuration floor.
  static Project make_default();

  const Floor& current_floor() const { return floors[selected_floor_index]; }
  Floor& current_floor_mut() { return floors[selected_floor_index]; }

  void sync_config_from_floors();
  std::string get_config_json();
  // The caller has just replaced `config`; returns the number of rooms in it.
  std::size_t sync_floors_from_config();
};

} // namespace plantora::document
