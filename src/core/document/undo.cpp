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

std::shared_ptr<const RoomConfig> room_of_element(const Project& project, std::size_t floor_index,
                                                  const std::string& id) {
  const auto& floors = project.config().floors;
  if (floor_index >= floors.size())
    return nullptr;
  const auto found = floors[floor_index].rooms.find(id);
  if (found == floors[floor_index].rooms.end())
    return nullptr;
  return std::make_shared<const RoomConfig>(found->second);
}

namespace {

enum class Way { Undo, Redo };

// The element that carrying the action out this way takes off its floor, if any.
const drawing::Element* leaving(const drawing::Action& action, Way way) {
  if (way == Way::Undo) {
    if (const auto* add = std::get_if<drawing::AddAction>(&action.change))
      return &add->element;
  } else if (const auto* del = std::get_if<drawing::DeleteAction>(&action.change)) {
    return &del->element;
  }
  return nullptr;
}

// The element that carrying the action out this way puts back, if any.
const drawing::Element* returning(const drawing::Action& action, Way way) {
  return leaving(action, way == Way::Undo ? Way::Redo : Way::Undo);
}

void put_back_room(Project& project, std::size_t floor_index, const std::string& id,
                   const RoomConfig& room) {
  if (floor_index >= project.config().floors.size())
    return;
  const auto& rooms = project.config().floors[floor_index].rooms;
  const auto found = rooms.find(id);
  if (found == rooms.end()) {
    project.config_mut().floors[floor_index].rooms.emplace(id, room);
    return;
  }
  // The room is still there, or another element of this id has one by now: what it holds stays,
  // and only the sensors it lacks come back, so no binding is lost either way.
  const auto& now = found->second.sensors;
  if (std::ranges::all_of(room.sensors, [&](const auto& s) { return now.contains(s.first); }))
    return;
  auto& sensors = project.config_mut().floors[floor_index].rooms[id].sensors;
  for (const auto& [key, sensor] : room.sensors)
    sensors.try_emplace(key, sensor);
}

void step(drawing::History& history, Project& project, Way way) {
  drawing::Action* next = way == Way::Undo ? history.next_undo() : history.next_redo();
  if (next == nullptr)
    return;
  const auto index = floor_index_of(*next, project.floors());
  // Noted before the action moves, so the copy on the other stack carries it.
  if (const auto* element = leaving(*next, way); index && element)
    next->room = room_of_element(project, *index, element->id);
  const auto action = way == Way::Undo ? history.undo() : history.redo();
  if (!index)
    return;
  auto& elements = project.floors_mut()[*index].elements;
  if (way == Way::Undo)
    drawing::apply_undo(*action, elements);
  else
    drawing::apply_redo(*action, elements);
  if (const auto* element = returning(*action, way); element && action->room)
    put_back_room(project, *index, element->id, *action->room);
}

} // namespace

void undo_in_project(drawing::History& history, Project& project) {
  step(history, project, Way::Undo);
}

void redo_in_project(drawing::History& history, Project& project) {
  step(history, project, Way::Redo);
}

} // namespace plantora::document
