// Each floor keeps its own rooms and their sensors, whatever order an applied configuration text
// or the configuration of an opened file lists the floors in, and whatever it leaves out.

#include "files_fixture.hpp"

#include <functional>

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;

document::SensorConfig sensor_of(const std::string& room) {
  return {"http://10.0.0.5/" + room, "C", {}, std::nullopt};
}

// A configuration floor of one room per key, each bound to its own sensor.
document::FloorConfig config_floor(const std::string& id, const std::vector<std::string>& rooms) {
  document::FloorConfig floor{id, id, document::floor_svg_path(id), {}};
  for (const auto& key : rooms)
    floor.rooms[key] = {key, 25, 20, {{"temperature", sensor_of(key)}}};
  return floor;
}

// The text of a configuration of these floors.
std::string config_text(const std::vector<document::FloorConfig>& floors) {
  document::FloorPlanConfig config;
  config.floors = floors;
  return config.to_json_pretty().value();
}

// A room expected on a floor, with its sensor or with none.
struct Room {
  std::string floor;
  std::string key;
  bool bound = true;
};

class ConfigFloorsTest : public FilesAppTest {
protected:
  const fs::path file = dir() / "house.svj";

  // Floors ground and upper, with the rooms g1 and u1, each bound; saved.
  void start_with_two_floors() {
    auto& floors = app.project.floors_mut();
    floors.emplace_back("upper", "Upper");
    floors[0].add_element(rect_element("g1", "g1", 0, 0));
    floors[1].add_element(rect_element("u1", "u1", 0, 0));
    app.project.config_mut().floors = {config_floor("ground", {"g1"}),
                                       config_floor("upper", {"u1"})};
    app.project.selected_floor_index = 1;
    app.current_file = file;
    app.save_project();
    frame();
  }

  void apply(const std::string& text) {
    app.json_editor.json_text = text;
    app.json_editor.apply_to_canvas(app.project);
    frames(2); // the panel's sync, which pairs by position, runs again
  }

  // Every floor has the configuration floor of its id at its own position, every expected room
  // its element on its floor and its sensor, and nothing else is bound.
  void expect_rooms(const std::vector<Room>& rooms) {
    const auto& floors = app.project.floors();
    const auto& configs = app.project.config().floors;
    ASSERT_EQ(configs.size(), floors.size());
    std::size_t bound = 0;
    for (std::size_t i = 0; i < floors.size(); ++i) {
      EXPECT_EQ(configs[i].id, floors[i].id);
      for (const auto& [key, room] : configs[i].rooms)
        bound += room.sensors.size();
    }
    std::size_t expected_bound = 0;
    for (const Room& r : rooms) {
      SCOPED_TRACE(r.floor + "/" + r.key);
      const auto floor = std::ranges::find(floors, r.floor, &document::Floor::id);
      ASSERT_NE(floor, floors.end());
      EXPECT_NE(std::ranges::find(floor->elements, r.key, &drawing::Element::id),
                floor->elements.end());
      const auto& config = configs[static_cast<std::size_t>(floor - floors.begin())];
      ASSERT_TRUE(config.rooms.contains(r.key));
      const auto& sensors = config.rooms.at(r.key).sensors;
      if (r.bound) {
        ++expected_bound;
        ASSERT_TRUE(sensors.contains("temperature"));
        EXPECT_EQ(sensors.at("temperature"), sensor_of(r.key));
      }
    }
    EXPECT_EQ(bound, expected_bound);
  }
};

TEST_F(ConfigFloorsTest, AnAppliedTextKeepsEachRoomAndSensorOnItsFloor) {
  struct Case {
    const char* what;
    std::vector<document::FloorConfig> text;
    std::vector<Room> rooms;
  };
  const Case cases[] = {
      // Of floors ground and upper, the text lists upper alone, with a room of its own.
      {"the upper floor alone",
       {config_floor("upper", {"u1", "r1"})},
       {{"ground", "g1", false}, {"upper", "u1"}, {"upper", "r1"}}},
      {"the floors in reverse order",
       {config_floor("upper", {"u1"}), config_floor("ground", {"g1"})},
       {{"ground", "g1"}, {"upper", "u1"}}},
      {"the last floor left out",
       {config_floor("ground", {"g1", "r2"})},
       {{"ground", "g1"}, {"ground", "r2"}, {"upper", "u1", false}}},
      {"a floor the project lacks first",
       {config_floor("attic", {"a1"}), config_floor("upper", {"u1"})},
       {{"ground", "g1", false}, {"upper", "u1"}, {"attic", "a1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.new_project();
    start_with_two_floors();
    apply(config_text(c.text));
    // The floor the text names first is current, and stays so.
    EXPECT_EQ(app.project.current_floor().id, c.text[0].id);
    // A floor the text left out has its rooms again from the save's sync on.
    app.save_project();
    expect_rooms(c.rooms);
    app.open_project_from_path(file);
    EXPECT_EQ(status_text(), "Opened: " + file.string());
    frames(2);
    expect_rooms(c.rooms);
  }
}

// The text is applied once its delay ends, with no input that would draw another frame: the
// status bar and the properties panel, drawn before the apply, show the floor it made current.
TEST_F(ConfigFloorsTest, AnAppliedTextIsShownEverywhereWithoutFurtherInput) {
  start_with_two_floors();
  app.project.selected_floor_index = 0;
  frame();
  app.json_editor.json_text =
      config_text({config_floor("upper", {"u1"}), config_floor("ground", {"g1"})});
  app.json_editor.text_edited(clock.now());
  clock.advance(std::chrono::seconds(2));
  const int repaints = shell.repaints;
  frame();
  EXPECT_EQ(app.project.current_floor().id, "upper");
  EXPECT_GT(shell.repaints, repaints);
  frame();
  EXPECT_EQ(status_fields().at(1), "Floor: Upper");
  EXPECT_EQ(item("properties/floor_combo").text, "Upper");
}

TEST_F(ConfigFloorsTest, AFileKeepsEachRoomAndSensorOnItsFloor) {
  struct Case {
    const char* what;
    std::vector<document::FloorConfig> configs;
    std::vector<Room> rooms;
    const char* note; // after "Opened: {path}"
  };
  const Case cases[] = {
      {"configuration floors in another order",
       {config_floor("upper", {"u1"}), config_floor("ground", {"g1"})},
       {{"ground", "g1"}, {"upper", "u1"}},
       ""},
      {"more configuration floors than floors",
       {config_floor("ground", {"g1"}), config_floor("upper", {"u1"}),
        config_floor("attic", {"a1"})},
       {{"ground", "g1"}, {"upper", "u1"}, {"attic", "a1"}},
       R"(; floor "attic" added for its configuration; 1 room(s) without element drawn as squares)"},
      // Paired by position by the version that wrote it, whatever the ids.
      {"ids that differ from the floors' at the same positions",
       {config_floor("floor_1", {"g1"}), config_floor("floor_2", {"u1"})},
       {{"ground", "g1"}, {"upper", "u1"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    document::Project p = document::Project::make_default();
    p.floors_mut().emplace_back("upper", "Upper");
    p.floors_mut()[0].add_element(rect_element("g1", "g1", 0, 0));
    p.floors_mut()[1].add_element(rect_element("u1", "u1", 0, 0));
    p.config_mut().floors = c.configs;
    write_unsynced_project(file, p, wall_clock);
    app.open_project_from_path(file);
    EXPECT_EQ(status_text(), "Opened: " + file.string() + c.note);
    frames(2);
    expect_rooms(c.rooms);
    // The mended project is not the file's: it counts as changed until saved.
    EXPECT_EQ(status_fields().at(0), "house.svj *");
    app.save_project();
    app.open_project_from_path(file);
    EXPECT_EQ(status_text(), "Opened: " + file.string());
    frames(2);
    expect_rooms(c.rooms);
    EXPECT_EQ(status_fields().at(0), "house.svj");
  }
}

} // namespace
} // namespace plantora::testing
