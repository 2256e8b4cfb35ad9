/*
 * Checks the helpers for placing a sensor on a floor plan. They find the element under a point and
 * read typed header lines into a map. They also store a sensor config under a room, creating the
 * room's entry from the element when it is missing.
 */
#include "preview/sensor_placement.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace plantora::preview {
namespace {

// A rectangle element whose name is derived from its id, so tests can see where a room's name came
// from.
drawing::Element rect(std::string id, float x, float y, float w, float h) {
  drawing::Element e;
  e.id = id;
  e.name = "Name of " + id;
  e.shape = drawing::Rect{x, y, w, h};
  return e;
}

TEST(SensorPlacement, TopmostRotatedHiddenElementsCount) {
  document::Floor floor("ground", "Ground");
  floor.add_element(rect("below", 0, 0, 200, 200));
  // Turned a quarter turn about its centre, the 100 by 20 outline covers x 90 to 110 and y 50 to
  // 150.
  drawing::Element turned = rect("turned", 50, 90, 100, 20); // centre (100, 100)
  turned.rotation = std::numbers::pi_v<float> / 2;
  turned.visible = false;
  floor.add_element(turned);

  // The hidden element, added later, is hit before the one below it.
  EXPECT_EQ(sensor_room_at(floor, {100, 140})->id, "turned"); // inside the rotated outline
  EXPECT_EQ(sensor_room_at(floor, {60, 100})->id, "below");   // inside only the unrotated one
  EXPECT_EQ(sensor_room_at(floor, {300, 300}), nullptr);
}

TEST(SensorPlacement, HeaderLines) {
  // Blank lines, lines without a colon and an empty name are skipped; the value is split at the
  // first colon and trimmed, and the later Accept replaces the first.
  const auto headers = parse_header_lines(
      "Accept: application/json\n\nno colon here\r\n: value only\nX-Time: 12:30\r\nAccept:  x ");
  const std::map<std::string, std::string> expected = {{"Accept", "x"}, {"X-Time", "12:30"}};
  EXPECT_EQ(headers, expected);
}

TEST(SensorPlacement, StoringCreatesOrKeepsTheRoom) {
  document::Project project = document::Project::make_default();
  project.current_floor_mut().add_element(rect("room_1", 0, 0, 100, 50));
  document::SensorConfig t;
  t.url = "http://a/";
  ASSERT_TRUE(store_sensor(project, "room_1", "temperature", t));
  const document::RoomConfig& room = project.config().floors[0].rooms.at("room_1");
  // A new room takes the element's name and the centre of its 100 by 50 rectangle, (50, 25).
  EXPECT_EQ(room.name, "Name of room_1");
  EXPECT_EQ(room.center_x, 50.0f);
  EXPECT_EQ(room.center_y, 25.0f);

  project.config_mut().floors[0].rooms["room_1"].name = "Kept";
  t.url = "http://b/";
  store_sensor(project, "room_1", "temperature", t);
  store_sensor(project, "room_1", "humidity", t);
  EXPECT_EQ(project.config_mut().floors[0].rooms["room_1"].name, "Kept");
  EXPECT_EQ(project.config_mut().floors[0].rooms["room_1"].sensors.size(), 2u);
  EXPECT_EQ(project.config_mut().floors[0].rooms["room_1"].sensors["temperature"].url, "http://b/");

  // With no element of that id, the room is named by its key and centred at 0.
  store_sensor(project, "ghost", "", t);
  EXPECT_EQ(project.config_mut().floors[0].rooms["ghost"].name, "ghost");
  EXPECT_EQ(project.config_mut().floors[0].rooms["ghost"].center_x, 0.0f);

  project.config_mut().floors[0].id = "elsewhere";
  // Once no config floor has the current floor's id, storing fails.
  EXPECT_FALSE(store_sensor(project, "room_1", "co2", t));
}

} // namespace
} // namespace plantora::preview
