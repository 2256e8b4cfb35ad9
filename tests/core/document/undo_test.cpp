#include "document/undo.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace plantora::document {
namespace {

using drawing::Action;
using drawing::Element;
using drawing::History;

Element element(std::string id, float x = 0) {
  Element e;
  e.id = std::move(id);
  e.shape = drawing::Rect{x, 0, 10, 10};
  return e;
}

// Two floors whose elements share ids, as rooms numbered per floor do.
Project two_floors() {
  Project p = Project::make_default();
  p.floors_mut() = {Floor("ground", "Ground"), Floor("upstairs", "Upstairs")};
  p.floors_mut()[0].add_element(element("room_1"));
  p.floors_mut()[1].add_element(element("room_1", 300));
  p.config_mut().floors = {{"ground", "Ground", floor_svg_path("ground"), {}},
                           {"upstairs", "Upstairs", floor_svg_path("upstairs"), {}}};
  return p;
}

std::size_t elements_on(const Project& p, std::size_t floor) {
  return p.floors()[floor].elements.size();
}

TEST(UndoInProject, ActsOnlyOnTheRecordingFloor) {
  struct Case {
    const char* what;
    Action action;
    std::size_t ground_after_undo, upstairs_after_undo;
    std::size_t ground_after_redo, upstairs_after_redo;
  };
  const Case cases[] = {
      {"add", Action::add(element("room_1"), "ground"), 0, 1, 1, 1},
      // Redo of a delete removes every element of the id, on that floor only.
      {"delete", Action::remove(element("room_1"), "upstairs"), 1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    Project p = two_floors();
    History history;
    history.push(c.action);
    undo_in_project(history, p);
    EXPECT_EQ(elements_on(p, 0), c.ground_after_undo) << c.what;
    EXPECT_EQ(elements_on(p, 1), c.upstairs_after_undo) << c.what;
    redo_in_project(history, p);
    EXPECT_EQ(elements_on(p, 0), c.ground_after_redo) << c.what;
    EXPECT_EQ(elements_on(p, 1), c.upstairs_after_redo) << c.what;
  }

  Project p = two_floors();
  History history;
  history.push(Action::modify("room_1", element("room_1", 300), element("room_1", 50), "upstairs"));
  undo_in_project(history, p);
  redo_in_project(history, p);
  EXPECT_EQ(p.floors()[0].elements[0], element("room_1"));
  EXPECT_EQ(p.floors()[1].elements[0], element("room_1", 50));
}

TEST(UndoInProject, UnknownFloorChangesNothingButTheStacks) {
  Project p = two_floors();
  const std::vector<Floor> before = p.floors();
  History history;
  history.push(Action::add(element("room_1"), "deleted floor"));
  undo_in_project(history, p);
  EXPECT_EQ(p.floors(), before);
  EXPECT_EQ(history.redo_stack().size(), 1u);
  redo_in_project(history, p);
  EXPECT_EQ(p.floors(), before);
  EXPECT_EQ(history.undo_stack().size(), 1u);
}

TEST(UndoInProject, FirstFloorOfTheIdOnly) {
  Project p = Project::make_default();
  p.floors_mut() = {Floor("twin", "A"), Floor("twin", "B")};
  History history;
  history.push(Action::add(element("x"), "twin"));
  undo_in_project(history, p);
  redo_in_project(history, p);
  EXPECT_EQ(elements_on(p, 0), 1u);
  EXPECT_EQ(elements_on(p, 1), 0u);
}

// A room bound to a Home Assistant entity and to a plain URL with a header.
RoomConfig bound_room() {
  RoomConfig room{"Kitchen", 5, 5, {}};
  room.sensors["temperature"] = {"", "C", {}, "sensor.kitchen_temperature"};
  room.sensors["humidity"] = {"http://10.0.0.5/h", "%", {{"X-Key", "k"}}, std::nullopt};
  return room;
}

// Ground floor holding room_1 with its bound room, in step with the configuration.
Project with_bound_room() {
  Project p = Project::make_default();
  Element e = element("room_1");
  e.name = "Kitchen";
  p.floors_mut()[0].add_element(e);
  p.config_mut().floors[0].rooms["room_1"] = bound_room();
  return p;
}

// What the delete command does: the element goes, its room goes along in the action.
void delete_room_1(Project& p, History& history) {
  auto& elements = p.floors_mut()[0].elements;
  Action action = Action::remove(elements.front(), "ground");
  elements.erase(elements.begin());
  action.room = room_of_element(p, 0, "room_1");
  history.push(std::move(action));
}

const RoomConfig* room_1(const Project& p) {
  const auto& rooms = p.config().floors[0].rooms;
  const auto it = rooms.find("room_1");
  return it == rooms.end() ? nullptr : &it->second;
}

// Each way of taking the element away and bringing it back, with a sync after every step (the
// configuration panel's, which drops a room without element): the room comes back whole.
TEST(UndoInProject, AnElementThatComesBackBringsItsRoom) {
  using Step = std::function<void(Project&, History&)>;
  const Step undo = [](Project& p, History& h) { undo_in_project(h, p); };
  const Step redo = [](Project& p, History& h) { redo_in_project(h, p); };
  const Step add_was_recorded = [](Project& p, History& h) {
    h.push(Action::add(p.floors()[0].elements.front(), "ground"));
  };
  // A change made between the steps, which the room must keep.
  const Step add_co2 = [](Project& p, History&) {
    p.config_mut().floors[0].rooms.at("room_1").sensors["co2"] = {"http://c", "ppm", {}, {}};
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool with_co2;
  };
  const Case cases[] = {
      {"delete, undo", {delete_room_1, undo}, false},
      {"undo of an add, redo", {add_was_recorded, undo, redo}, false},
      {"undo of an add, redo, undo, redo", {add_was_recorded, undo, redo, undo, redo}, false},
      {"delete, undo, change, redo, undo", {delete_room_1, undo, add_co2, redo, undo}, true},
  };
  for (const Case& c : cases) {
    Project p = with_bound_room();
    History history;
    for (const Step& step : c.steps) {
      step(p, history);
      p.sync_config_from_floors();
    }
    ASSERT_EQ(elements_on(p, 0), 1u) << c.what;
    RoomConfig want = bound_room();
    if (c.with_co2)
      want.sensors["co2"] = {"http://c", "ppm", {}, {}};
    ASSERT_TRUE(room_1(p)) << c.what;
    EXPECT_EQ(*room_1(p), want) << c.what;
  }
}

// Another element took the id while the first was gone and got sensors of its own: they stay,
// also under a key the old room used, and the old room's other sensors come back beside them.
TEST(UndoInProject, ARoomMadeMeanwhileKeepsWhatItHolds) {
  Project p = with_bound_room();
  History history;
  delete_room_1(p, history);
  p.sync_config_from_floors();
  p.floors_mut()[0].add_element(element("room_1", 200));
  p.sync_config_from_floors();
  auto& sensors = p.config_mut().floors[0].rooms.at("room_1").sensors;
  sensors["temperature"] = {"http://new/t", "F", {}, {}};
  sensors["co2"] = {"http://new/c", "ppm", {}, {}};
  undo_in_project(history, p);
  p.sync_config_from_floors();
  ASSERT_TRUE(room_1(p));
  const auto& now = room_1(p)->sensors;
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now.at("temperature").url, "http://new/t");
  EXPECT_EQ(now.at("co2").url, "http://new/c");
  EXPECT_EQ(now.at("humidity"), bound_room().sensors.at("humidity"));
}

// Without a configuration floor at the floor's position there is no room to take or bring.
TEST(UndoInProject, AFloorWithoutConfigurationFloorTakesNoRoom) {
  Project p = with_bound_room();
  History history;
  delete_room_1(p, history);
  p.config_mut().floors.clear();
  undo_in_project(history, p);
  EXPECT_EQ(elements_on(p, 0), 1u);
  EXPECT_TRUE(p.config().floors.empty());
}

} // namespace
} // namespace plantora::document
