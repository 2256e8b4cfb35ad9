// Each floor keeps an identity of its own: a file that repeats a floor id opens with one id per
// floor, and the undo steps of a deleted floor never reach a later floor of that id.

#include "files_fixture.hpp"

#include "document/svj.hpp"
#include "document/tar_reader.hpp"
#include "document/tar_source.hpp"
#include "ui/input/key_codes.hpp"

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;
namespace k = ui::keys;

std::vector<std::string> member_names(const fs::path& file) {
  std::vector<std::string> names;
  auto src = document::tar::FileSource::open(file);
  EXPECT_TRUE(src.has_value());
  if (!src)
    return names;
  const document::tar::MemberVisitor visit{[&](std::string_view name) {
                                             names.emplace_back(name);
                                             return false;
                                           },
                                           [](std::string_view, std::string&&) {}};
  EXPECT_TRUE(document::tar::read_members(*src, visit).has_value());
  return names;
}

class FloorIdentityTest : public FilesAppTest {
protected:
  ImVec2 screen(float x, float y) const {
    return ImVec2(app.canvas.origin.x + x * app.canvas.scale,
                  app.canvas.origin.y + y * app.canvas.scale);
  }
  void undo() { tap(k::letter('Z'), ui::mods::Control); }
  void redo() { tap(k::letter('Y'), ui::mods::Control); }
};

// As "+" of earlier versions left it: ground, floor_2, floor_3, then "-" on floor_2 and "+" again.
// Both floor_3 have a room_1, and each configuration floor its own sensor.
fs::path file_with_a_repeated_floor_id(const fs::path& dir) {
  document::Project p = document::Project::make_default();
  p.floors_mut().emplace_back("floor_3", "Floor 3");
  p.floors_mut().emplace_back("floor_3", "Floor 3");
  p.floors_mut()[1].add_element(rect_element("room_1", "Office", 100, 100, 100, 100));
  p.floors_mut()[2].add_element(rect_element("room_1", "Attic", 300, 200, 100, 100));
  for (int i = 0; i < 2; ++i)
    p.config_mut().floors.push_back({"floor_3", "Floor 3", "./floors/floor_3.svg", {}});
  p.sync_config_from_floors();
  p.config_mut().floors[1].rooms.at("room_1").sensors["temperature"] = {"http://o/t", "C", {}, {}};
  p.config_mut().floors[2].rooms.at("room_1").sensors["temperature"] = {"http://a/t", "C", {}, {}};
  const fs::path file = dir / "old.svj";
  EXPECT_TRUE(document::svj::save_project(p, file, util::TestWallClock{}).has_value());
  return file;
}

TEST_F(FloorIdentityTest, AFileThatRepeatsAFloorIdOpensWithOneIdPerFloor) {
  const fs::path file = file_with_a_repeated_floor_id(dir());
  ASSERT_EQ(member_names(file)[2], member_names(file)[3]);
  app.open_project_from_path(file);
  EXPECT_EQ(status_text(),
            "Opened: " + file.string() + R"(; repeated floor ids changed: "floor_3" to "floor_4")");
  const auto& floors = app.project.floors();
  const auto& configs = app.project.config().floors;
  ASSERT_EQ(floors.size(), 3u);
  EXPECT_EQ(floors[2].id, "floor_4");
  EXPECT_EQ(floors[2].name, "Floor 3");
  EXPECT_EQ(configs[2].id, "floor_4");
  EXPECT_EQ(configs[2].svg_path, "./floors/floor_4.svg");
  EXPECT_EQ(configs[2].rooms.at("room_1").sensors.at("temperature").url, "http://a/t");

  // A drag of the second room_1, then Ctrl+Z: the first floor's room_1 stays as it was.
  app.project.selected_floor_index = 2;
  frame();
  drag(screen(350, 250), screen(450, 250));
  ASSERT_EQ(app.history.undo_stack().size(), 1u);
  undo();
  EXPECT_EQ(floors[1].elements, std::vector{rect_element("room_1", "Office", 100, 100, 100, 100)});
  EXPECT_EQ(floors[2].elements, std::vector{rect_element("room_1", "Attic", 300, 200, 100, 100)});

  // Saved, each floor has a member of its own, and the file opens as it was saved.
  app.save_project();
  const auto names = member_names(file);
  EXPECT_EQ(std::vector(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"config.json", "floors/ground.svg", "floors/floor_3.svg",
                                      "floors/floor_4.svg"}));
  const document::Project saved = app.project;
  app.open_project_from_path(file);
  EXPECT_EQ(status_text(), "Opened: " + file.string());
  EXPECT_EQ(app.project.floors(), saved.floors());
  EXPECT_EQ(app.project.config(), saved.config());
}

// "-" on a floor with an undo step, then "+" (which takes the freed id again), Ctrl+Z, Ctrl+Y:
// the deleted floor's room never appears on the new floor; the ground floor's step still works.
TEST_F(FloorIdentityTest, TheStepsOfADeletedFloorGoWithIt) {
  app.clipboard = {rect_element("room_1", "Hall", 0, 0)};
  app.paste(); // on the ground floor
  frame();
  click("properties/+");
  ASSERT_EQ(app.project.current_floor().id, "floor_2");
  app.paste(); // on floor_2
  frame();
  click("properties/-");
  click("properties/+");
  ASSERT_EQ(app.project.current_floor().id, "floor_2");
  ASSERT_EQ(app.history.undo_stack().size(), 1u);
  undo();
  EXPECT_TRUE(app.project.floors()[0].elements.empty());
  redo();
  EXPECT_EQ(app.project.floors()[0].elements.size(), 1u);
  EXPECT_TRUE(app.project.floors()[1].elements.empty());
}

} // namespace
} // namespace plantora::testing
