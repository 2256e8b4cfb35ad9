#pragma once
// Undo and redo of a recorded action on the floor it was made on.

#include "document/floor.hpp"
#include "drawing/history.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace plantora::document {

// Index of the first floor whose id is the action's `floor_id`, if any.
std::optional<std::size_t> floor_index_of(const drawing::Action& action,
                                          const std::vector<Floor>& floors);

// Apply the action to the first floor whose id is the action's `floor_id`; with no such floor
// nothing changes. Returns whether a floor was found. Element ids repeat across floors, so acting
// on whichever floor is current would touch unrelated elements.
bool apply_undo_on_floors(const drawing::Action& action, std::vector<Floor>& floors);
bool apply_redo_on_floors(const drawing::Action& action, std::vector<Floor>& floors);

} // namespace plantora::document
