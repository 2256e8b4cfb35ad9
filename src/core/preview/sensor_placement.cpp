/*
 * Finds which floor element a point lands in, reads "Key: Value" lines into a map, and writes a
 * sensor into the project's configuration. Hit testing and room creation both scan the floor's
 * element list, but from opposite ends. Hit testing takes the last element that contains the
 * point, while naming a new room takes the first element with a matching id.
 */
#include "preview/sensor_placement.hpp"
#include "util/trim.hpp"

#include <cmath>

namespace plantora::preview {

namespace {

const drawing::Element* first_with_id(const document::Floor& floor, const std::string& id) {
  for (const drawing::Element& e : floor.elements)
    if (e.id == id)
      return &e;
  return nullptr;
}

} // namespace

const drawing::Element* sensor_room_at(const document::Floor& floor, drawing::Point2 point) {
  // Walking from the back lets later elements, drawn on top, win.
  for (auto it = floor.elements.rbegin(); it != floor.elements.rend(); ++it) {
    const drawing::Element& e = *it;
    drawing::Point2 p = point;
    if (std::fabs(e.rotation) >= 0.001f) {
      const drawing::BoundingBox box = e.shape.bounding_box();
      const float cx = (box.min.x + box.max.x) * 0.5f;
      const float cy = (box.min.y + box.max.y) * 0.5f;
      const float dx = point.x - cx, dy = point.y - cy;
      const float c = std::cos(e.rotation), s = std::sin(e.rotation);
      // The point is turned by minus the element's angle about its box centre, so the unrotated
      // shape can test it.
      p = {cx + dx * c + dy * s, cy - dx * s + dy * c};
    }
    if (e.shape.contains_point(p.x, p.y))
      return &e;
  }
  return nullptr;
}

std::map<std::string, std::string> parse_header_lines(std::string_view text) {
  std::map<std::string, std::string> headers;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    line = util::trim(line);
    const std::size_t colon = line.find(':');
    if (line.empty() || colon == std::string_view::npos)
      continue;
    const std::string_view key = util::trim(line.substr(0, colon));
    if (key.empty())
      continue;
    headers.insert_or_assign(std::string(key), std::string(util::trim(line.substr(colon + 1))));
  }
  return headers;
}

bool store_sensor(document::Project& project, const std::string& room_id, const std::string& key,
                  document::SensorConfig sensor) {
  const document::Floor& floor = project.current_floor();
  document::FloorConfig* target = nullptr;
  // The current floor is matched to its configuration floor by id, and the first match is used.
  for (document::FloorConfig& fc : project.config_mut().floors)
    if (fc.id == floor.id) {
      target = &fc;
      break;
    }
  if (!target)
    return false;
  auto room = target->rooms.find(room_id);
  if (room == target->rooms.end()) {
    document::RoomConfig fresh;
    fresh.name = room_id;
    if (const drawing::Element* e = first_with_id(floor, room_id)) {
      const drawing::Point2 c = e->shape.center();
      fresh.name = e->name;
      fresh.center_x = c.x;
      fresh.center_y = c.y;
    }
    // A new room is named after its id unless an element with that id exists; then that element's
    // name and shape centre are used.
    room = target->rooms.emplace(room_id, std::move(fresh)).first;
  }
  // A sensor already stored under the same key is replaced.
  room->second.sensors.insert_or_assign(key, std::move(sensor));
  return true;
}

} // namespace plantora::preview
