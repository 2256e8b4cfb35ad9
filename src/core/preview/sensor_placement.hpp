#pragma once
// Placing a sensor: which room a click lands on, and storing the sensor in the configuration.

#include "document/config.hpp"
#include "document/floor.hpp"
#include "document/project.hpp"
#include "drawing/shape.hpp"

#include <map>
#include <string>
#include <string_view>

namespace plantora::preview {

// The topmost element of the floor whose shape holds `point` (in floor units), rotation undone
// about the box centre; hidden and locked elements count too. Null when none does.
const drawing::Element* sensor_room_at(const document::Floor& floor, drawing::Point2 point);

// "Key: Value" lines; blank lines, lines without ":" and empty keys are skipped, later keys win.
std::map<std::string, std::string> parse_header_lines(std::string_view text);

// Stores `sensor` under `key` in the room `room_id` of the configuration floor that has the
// current floor's id, creating the room from the element (name, box centre) when it is missing.
// Returns false when no configuration floor has that id; nothing is stored then.
bool store_sensor(document::Project& project, const std::string& room_id, const std::string& key,
                  document::SensorConfig sensor);

} // namespace plantora::preview
