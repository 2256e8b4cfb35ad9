#pragma once
// Floor and layer commands of the properties panel and the Layers window, on plain values.

#include "document/project.hpp"
#include "drawing/history.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace plantora::app {

// Appends "floor_{n}" / "Floor {n}" and its configuration floor, n = number of floors + 1 counted
// on to the first id that no floor or configuration floor has, and makes it current.
void add_floor(document::Project& project);

// Removes the current floor, the configuration floor at its position and the undo steps made on
// the floor; only with two floors or more. Returns whether a floor was removed.
bool delete_current_floor(document::Project& project, drawing::History& history);

// Appends layer {n} "Layer {n}", n = number of layers counted on to the first id no layer has.
void add_layer(document::Floor& floor);

struct LayerFlagChange {
  std::uint64_t id = 0;
  bool visible = true;
  bool locked = false;
};

// Each change, in order, sets both flags of the first layer with its id.
void apply_layer_changes(document::Floor& floor, const std::vector<LayerFlagChange>& changes);

} // namespace plantora::app
