#include "document/project.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace plantora::document {

namespace {

// Rooms that the configuration names but the floor lacks are drawn as this 100 x 100 square.
drawing::Element room_placeholder(const std::string& key, const RoomConfig& room) {
  drawing::Element e;
  e.id = key;
  e.name = room.name;
  e.shape = drawing::Rect{room.center_x - 50.0f, room.center_y - 50.0f, 100.0f, 100.0f};
  e.style.fill = drawing::Color{30, 30, 58, 200};
  e.style.stroke = drawing::Color{74, 74, 122, 255};
  e.style.stroke_width = 2.0f;
  e.layer_id = 0;
  e.visible = true;
  e.locked = false;
  e.rotation = 0.0f;
  return e;
}

void sync_rooms_from_floor(const Floor& floor, FloorConfig& floor_config) {
  auto& rooms = floor_config.rooms;
  std::unordered_set<std::string_view> ids;
  ids.reserve(floor.elements.size());
  for (const drawing::Element& e : floor.elements) {
    ids.insert(e.id);
    const drawing::Point2 c = e.shape.center();
    auto it = rooms.find(e.id);
    if (it == rooms.end()) {
      rooms.emplace(e.id, RoomConfig{e.name, c.x, c.y, {}});
    } else {
      it->second.name = e.name;
      it->second.center_x = c.x;
      it->second.center_y = c.y;
    }
  }
  std::erase_if(rooms, [&](const auto& entry) { return !ids.contains(entry.first); });
}

void apply_room(drawing::Element& e, const RoomConfig& room) {
  e.name = room.name;
  const drawing::Point2 c = e.shape.center();
  const float dx = room.center_x - c.x;
  const float dy = room.center_y - c.y;
  // A NaN difference compares false and moves nothing.
  if (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f) {
    e.shape.translate(dx, dy);
  }
}

} // namespace

Project Project::make_default() {
  Project p;
  p.name = "Untitled Project";
  const std::string id = "ground";
  const std::string name = "Ground Floor";
  p.floors.emplace_back(id, name);
  p.config.poll_interval = 30;
  p.config.floors.push_back(FloorConfig{id, name, "./floors/" + id + ".svg", {}});
  p.config.home_assistant.reset();
  p.selected_floor_index = 0;
  return p;
}

void Project::sync_config_from_floors() {
  // Paired by position, whatever the ids.
  const std::size_t n = std::min(floors.size(), config.floors.size());
  for (std::size_t i = 0; i < n; ++i) {
    sync_rooms_from_floor(floors[i], config.floors[i]);
  }
}

std::size_t Project::sync_floors_from_config() {
  std::size_t room_count = 0;
  bool first = true;
  for (const FloorConfig& fc : config.floors) {
    std::size_t index = 0;
    while (index < floors.size() && floors[index].id != fc.id) {
      ++index;
    }
    if (index == floors.size()) {
      floors.emplace_back(fc.id, fc.name);
    }
    if (first) {
      selected_floor_index = index;
      first = false;
    }
    room_count += fc.rooms.size();

    Floor& floor = floors[index];
    // First element of each id; keys of one map are distinct, so appended rooms need no entry.
    std::unordered_map<std::string, std::size_t> first_of_id;
    first_of_id.reserve(floor.elements.size());
    for (std::size_t i = 0; i < floor.elements.size(); ++i) {
      first_of_id.try_emplace(floor.elements[i].id, i);
    }
    for (const auto& [key, room] : fc.rooms) {
      if (auto it = first_of_id.find(key); it != first_of_id.end()) {
        apply_room(floor.elements[it->second], room);
      } else {
        floor.add_element(room_placeholder(key, room));
      }
    }
  }
  return room_count;
}

} // namespace plantora::document
