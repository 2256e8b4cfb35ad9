#pragma once
// Snapping of moved elements at the end of a move.

#include "ui/canvas/floor_access.hpp"

#include <string>
#include <unordered_set>

namespace plantora::ui {

inline constexpr float SNAP_DISTANCE = 8.0f; // floor units, per axis

// Moves the first element of each selected id so that its box's top-left corner lies on the grid.
void snap_selection_to_grid(FloorAccess floor, const std::unordered_set<std::string>& ids,
                            float grid_size);

// Moves the first element of each selected id by up to SNAP_DISTANCE per axis so that a corner or
// the centre of its box meets an edge midpoint or the centre of a visible unselected element.
void snap_selection_to_elements(FloorAccess floor, const std::unordered_set<std::string>& ids);

} // namespace plantora::ui
