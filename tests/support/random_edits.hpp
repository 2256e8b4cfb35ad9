/*
 * Applies one randomly chosen edit to a project per call, drawing every choice from the caller's
 * engine, so the same seed and starting project give the same sequence. Floor additions and
 * removals change the project's floors and the config's floors at the same index, which keeps the
 * two lists parallel.
 */
#pragma once
// Random edits of a project of the kinds the program makes: moves, renames, adds, deletes,
// reorders, sensors, floors, the connection and the poll interval. For tests that compare a
// cache or a detector with the plain full computation.

#include "document/project.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace plantora::testing {

using namespace plantora::document;

inline drawing::Element rect(std::string id, std::string name, float x, float y) {
  drawing::Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = drawing::Rect{x, y, 10.0f, 8.0f};
  return e;
}

// `odd_numbers` adds NaN, infinities and signed zeros to the coordinates.
inline void random_edit(Project& p, std::mt19937& rng, bool odd_numbers = true) {
  // Uniform in [0, n - 1]. n must be at least 1, so list edits first check for elements, and the
  // project must enter with at least one floor and one floor config.
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const std::string names[] = {"Hall",  "Küche", "a\"b\\c\td", "", "\xF0\x9F\x8F\xA0 Home",
                               "x\x01y"};
  const float odd[] = {
      0.0f,         0.1f, 1e-7f, 123456790.0f, 3e38f, -0.0f, std::numeric_limits<float>::infinity(),
      std::nanf("")};
  // Without odd numbers: only the first five.
  Floor& floor = p.floors_mut()[pick(p.floors_mut().size())];
  // Twelve equally likely outcomes: adds and moves take two each, and replacing a shape takes only
  // 11.
  switch (pick(12)) {
  case 0:
  case 1:
    // Only 60 ids exist, so repeated adds create duplicate ids on a floor.
    floor.add_element(rect("room_" + std::to_string(pick(60)), names[pick(6)],
                           static_cast<float>(pick(500)), static_cast<float>(pick(300))));
    break;
  case 2:
    if (!floor.elements.empty())
      floor.elements.erase(floor.elements.begin() +
                           static_cast<std::ptrdiff_t>(pick(floor.elements.size())));
    break;
  case 3:
  case 4:
    if (!floor.elements.empty())
      floor.elements[pick(floor.elements.size())].shape.translate(
          odd[pick(odd_numbers ? 8 : 5) % 8] * 0.5f, 2.5f);
    break;
  case 5:
    if (!floor.elements.empty())
      floor.elements[pick(floor.elements.size())].name = names[pick(6)];
    break;
  case 6:
    if (floor.elements.size() > 1)
      std::swap(floor.elements[pick(floor.elements.size())], floor.elements[0]);
    break;
  case 7: {
    // A random room gets a sensor under one of two keys, replacing any sensor already there.
    FloorConfig& fc = p.config_mut().floors[pick(p.config_mut().floors.size())];
    if (!fc.rooms.empty()) {
      auto it = fc.rooms.begin();
      std::advance(it, pick(fc.rooms.size()));
      SensorConfig s{"http://h/" + std::to_string(pick(9)), "C", {}, std::nullopt};
      if (pick(2) == 0)
        s.headers["Authorization"] = "Bearer " + names[pick(6)];
      if (pick(2) == 0)
        s.entity_id = "sensor.t";
      it->second.sensors[pick(2) == 0 ? "temperature" : "custom"] = s;
    }
    break;
  }
  case 8:
    // One time in three the connection is removed. Otherwise it is set, with an empty token half
    // the time.
    if (pick(3) == 0)
      p.config_mut().home_assistant.reset();
    else
      p.config_mut().home_assistant =
          HomeAssistantConfig{"http://ha:8123", pick(2) ? "secret" : ""};
    break;
  case 9:
    p.config_mut().poll_interval = static_cast<std::uint32_t>(pick(3) * 30);
    break;
  case 10:
    // A project with one floor always gains one, so removal never empties the floor list.
    if (pick(2) == 0 || p.floors().size() == 1) {
      const std::string id = "f" + std::to_string(pick(1000));
      p.floors_mut().emplace_back(id, names[pick(6)]);
      p.config_mut().floors.push_back(FloorConfig{id, names[pick(6)], floor_svg_path(id), {}});
    } else {
      const std::size_t i = pick(p.floors().size());
      p.floors_mut().erase(p.floors_mut().begin() + static_cast<std::ptrdiff_t>(i));
      p.config_mut().floors.erase(p.config_mut().floors.begin() + static_cast<std::ptrdiff_t>(i));
      // Reset so the selection stays within the shortened list.
      p.selected_floor_index = 0;
    }
    break;
  default:
    if (!floor.elements.empty())
      floor.elements[pick(floor.elements.size())].shape = drawing::Rect{
          odd[pick(odd_numbers ? 8 : 5) % 8], odd[pick(odd_numbers ? 8 : 5) % 8], 1.0f, 1.0f};
    break;
  }
}

} // namespace plantora::testing
