#include "document/undo.hpp"

#include <algorithm>

namespace plantora::document {

std::optional<std::size_t> floor_index_of(const drawing::Action& action,
                                          const std::vector<Floor>& floors) {
  auto it = std::find_if(floors.begin(), floors.end(),
                         [&](const Floor& f) { return f.id == action.floor_id; });
  if (it == floors.end())
    return std::nullopt;
  return static_cast<std::size_t>(it - floors.begin());
}

namespace {

Floor* floor_of(const drawing::Action& action, std::vector<Floor>& floors) {
  const auto index = floor_index_of(action, floors);
  return index ? &floors[*index] : nullptr;
}

} // namespace

bool apply_undo_on_floors(const drawing::Action& action, std::vector<Floor>& floors) {
  Floor* floor = floor_of(action, floors);
  if (floor != nullptr) {
    drawing::apply_undo(action, floor->elements);
  }
  return floor != nullptr;
}

bool apply_redo_on_floors(const drawing::Action& action, std::vector<Floor>& floors) {
  Floor* floor = floor_of(action, floors);
  if (floor != nullptr) {
    drawing::apply_redo(action, floor->elements);
  }
  return floor != nullptr;
}

} // namespace plantora::document
