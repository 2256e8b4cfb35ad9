#pragma once
// Floor and layer commands of the properties panel and the Layers window, on plain values.

#include "document/project.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace plantora::app {

// Appends "floor_{n}" / "Floor {n}" and its configuration floor, n = number of floors + 1 counted
// on to the first id no floor has, and makes it current.
void add_floor(document::Project& project);

// Removes the current floor and the configuration floor at its position; only with two floors
// or more. Returns whether a floor was removed.
bool delete_current_floor(document::Project& project);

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
