// A room keeps its sensors: an element that comes back by undo or redo brings them, on screen
// and through the auto-save into the file, and a room of an opened file that no element stands
// for gets one.

#include "files_fixture.hpp"

#include "document/svj.hpp"
#include "ui/input/key_codes.hpp"

#include <chrono>

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;
namespace k = ui::keys;
using namespace std::chrono_literals;

// Bound to a Home Assistant entity and to a plain URL with a header.
std::map<std::string, document::SensorConfig> bindings() {
  return {{"temperature", {"", "C", {}, "sensor.kitchen_temperature"}},
          {"humidity", {"http://10.0.0.5/h", "%", {{"X-Key", "k"}}, std::nullopt}}};
}

class UndoRoomsTest : public FilesAppTest {
protected:
  // room_1 made by a paste (an undoable add), its sensors bound, saved to a current file.
  UndoRoomsTest() {
    app.clipboard = {rect_element("room_1", "Kitchen", 100, 100, 120, 80)};
    app.paste();
    frame(); // the configuration follows: room_1 gets its room
    app.project.config_mut().floors[0].rooms.at("room_1").sensors = bindings();
    dialogs.answers = {file};
    app.save_project_as();
    frame();
  }

  // The keys, each followed by frames 31 s apart: the configuration follows the canvas in each
  // and the auto-save writes what it holds.
  void run(const std::vector<std::pair<int, int>>& keys) {
    for (const auto& [code, mods] : keys) {
      tap(code, mods);
      clock.advance(31s);
      frames(2);
    }
  }

  const document::RoomConfig* room(const document::Project& p) {
    const auto& rooms = p.config().floors.at(0).rooms;
    const auto it = rooms.find("room_1");
    return it == rooms.end() ? nullptr : &it->second;
  }

  const fs::path file = dir() / "plan.svj";
};

TEST_F(UndoRoomsTest, EveryWayBackBringsTheSensors) {
  const std::pair<int, int> del{k::Delete, 0}, cut{k::letter('X'), ui::mods::Control},
      undo{k::letter('Z'), ui::mods::Control}, redo{k::letter('Y'), ui::mods::Control};
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> keys;
  } cases[] = {
      {"delete, undo", {del, undo}},
      {"cut, undo", {cut, undo}},
      {"undo of the add, redo", {undo, redo}},
      {"delete, undo, redo, undo", {del, undo, redo, undo}},
  };
  const document::RoomConfig bound{"Kitchen (copy)", 180, 160, bindings()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.canvas.selected_id = "room_1";
    app.canvas.selected_ids = {"room_1"};
    run(c.keys);
    ASSERT_EQ(app.project.current_floor().elements.size(), 1u);
    ASSERT_TRUE(room(app.project));
    EXPECT_EQ(*room(app.project), bound);
    EXPECT_NE(app.json_editor.json_text.find("sensor.kitchen_temperature"), std::string::npos);
    const auto saved = document::svj::load_project(file);
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(room(*saved));
    EXPECT_EQ(*room(*saved), bound);
  }
}

// A file made by hand: its configuration names a room that no element stands for. The room is
// drawn, so the configuration keeps it with its sensors, also in the next save.
TEST_F(FilesAppTest, ARoomOfAFileWithoutElementKeepsItsSensors) {
  document::Project p = document::Project::make_default();
  p.config_mut().floors[0].rooms["hall"] = {"Hall", 200, 150, bindings()};
  const fs::path file = dir() / "hand.svj";
  write_unsynced_project(file, p, wall_clock);
  app.open_project_from_path(file);
  EXPECT_EQ(status_text(),
            "Opened: " + file.string() + "; 1 room(s) without element drawn as squares");
  frames(2);
  ASSERT_EQ(app.project.current_floor().elements.size(), 1u);
  EXPECT_EQ(app.project.current_floor().elements[0].id, "hall");
  app.save_project();
  const auto saved = document::svj::load_project(file);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->config().floors[0].rooms.at("hall"), p.config().floors[0].rooms.at("hall"));
}

} // namespace
} // namespace plantora::testing
