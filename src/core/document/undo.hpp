#pragma once
// Undo and redo of a recorded action on the floor it was made on, with the configuration room
// of an element that leaves and comes back.

#include "document/project.hpp"
#include "drawing/history.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plantora::document {

// Index of the first floor whose id is the action's `floor_id`, if any.
std::optional<std::size_t> floor_index_of(const drawing::Action& action,
                                          const std::vector<Floor>& floors);

// A copy of the room of element `id` in the configuration floor paired with the floor at
// `floor_index` (by position, as the configuration follows the floors); none without one.
std::shared_ptr<const RoomConfig> room_of_element(const Project& project, std::size_t floor_index,
                                                  const std::string& id);

// Takes the newest action of the undo (redo) stack over to the other one and carries it back
// (out again) on the first floor whose id is its `floor_id`; with no such floor no floor
// changes. Element ids repeat across floors, so acting on whichever floor is current would touch
// unrelated elements. An element that leaves its floor takes a copy of its room along in the
// action, since the configuration drops a room without element; the step that brings the
// element back puts the room back with its sensors.
void undo_in_project(drawing::History& history, Project& project);
void redo_in_project(drawing::History& history, Project& project);

} // namespace plantora::document
