// Auto-save: what the change hash sees, the 30-second timing on the test clock, and the log.

#include "files_fixture.hpp"

#include "app/autosave.hpp"
#include "document/change_detector.hpp"
#include "document/svj.hpp"
#include "support/autosave_hash.hpp"

#include <chrono>
#include <functional>

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A default project with a rectangle "room_1" at (10, 20) and a path of a MoveTo then a CubicTo,
// with the configuration synced from the floors before a temperature sensor with one header is
// bound to room_1. Every hash case starts from a copy of it.
document::Project sample_project() {
  document::Project p = document::Project::make_default();
  auto& floor = p.current_floor_mut();
  floor.add_element(rect_element("room_1", "Hall", 10, 20));
  drawing::Element path;
  path.id = "path_1";
  path.shape = drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::CubicTo{{1, 2}, {3, 4}, {5, 6}}}};
  floor.add_element(path);
  p.sync_config_from_floors();
  p.config_mut().floors[0].rooms["room_1"].sensors["temperature"] = {
      "http://h/t", "C", {{"A", "b"}}, {}};
  return p;
}

// Each case changes one thing in a copy of the same base and says whether the auto-save hash must
// differ. Geometry, ids, element order, floor names and configuration count. Fill colour,
// rotation, lock, visibility, grouping, layer, element name, view box, background and project name
// do not.
TEST(AutosaveHash, FollowsGeometryAndConfigurationButNotLooks) {
  struct Case {
    const char* what;
    std::function<void(document::Project&)> change;
    bool changes_hash;
  };
  const std::vector<Case> cases = {
      {"rect moved",
       [](auto& p) { std::get<drawing::Rect>(p.floors_mut()[0].elements[0].shape.kind).x += 1; },
       true},
      {"path control point",
       [](auto& p) {
         // Segment 1 is the CubicTo; its second control point's y goes from 4 to 9.
         auto& s = std::get<drawing::Path>(p.floors_mut()[0].elements[1].shape.kind).segments[1];
         std::get<drawing::CubicTo>(s).control2.y = 9;
       },
       true},
      {"element id", [](auto& p) { p.floors_mut()[0].elements[0].id = "room_9"; }, true},
      {"element order",
       [](auto& p) { std::swap(p.floors_mut()[0].elements[0], p.floors_mut()[0].elements[1]); },
       true},
      {"floor name", [](auto& p) { p.floors_mut()[0].name = "G"; }, true},
      {"sensor header",
       [](auto& p) {
         p.config_mut().floors[0].rooms["room_1"].sensors["temperature"].headers["A"] = "c";
       },
       true},
      {"entity id set",
       [](auto& p) {
         p.config_mut().floors[0].rooms["room_1"].sensors["temperature"].entity_id = "";
       },
       true},
      {"home assistant",
       [](auto& p) { p.config_mut().home_assistant = document::HomeAssistantConfig{}; }, true},
      {"poll interval", [](auto& p) { p.config_mut().poll_interval = 31; }, true},
      {"-0.0 for 0.0",
       [](auto& p) {
         // 0.0 and -0.0 compare equal as floats, yet the hash must tell them apart.
         std::get<drawing::Path>(p.floors_mut()[0].elements[1].shape.kind).segments[0] =
             drawing::MoveTo{{-0.0f, 0}};
       },
       true},
      {"colour",
       [](auto& p) {
         p.floors_mut()[0].elements[0].style.fill = drawing::Color{1, 2, 3, 255};
       },
       false},
      {"rotation", [](auto& p) { p.floors_mut()[0].elements[0].rotation = 1; }, false},
      {"lock, visibility, group, layer",
       [](auto& p) {
         auto& e = p.floors_mut()[0].elements[0];
         e.locked = true;
         e.visible = false;
         e.group_id = "g";
         e.layer_id = 3;
       },
       false},
      {"element name", [](auto& p) { p.floors_mut()[0].elements[0].name = "Kitchen"; }, false},
      {"view box and background",
       [](auto& p) {
         p.floors_mut()[0].viewbox_width = 1;
         p.floors_mut()[0].background_svg = "/b.svg";
       },
       false},
      {"project name", [](auto& p) { p.name = "Other"; }, false},
  };
  const document::Project base = sample_project();
  const std::uint64_t h = testing::autosave_hash(base);
  // A second, separately built sample hashes the same, so the hash follows content only.
  EXPECT_EQ(testing::autosave_hash(sample_project()), h);
  for (const auto& c : cases) {
    document::Project p = base;
    c.change(p);
    EXPECT_EQ(testing::autosave_hash(p) != h, c.changes_hash) << c.what;
    // The frame step's detector must see exactly the changes the hash sees.
    document::ProjectChangeDetector detector;
    // The first call primes the detector with the base; the second reports whether p differs from
    // it.
    detector.changed(base);
    EXPECT_EQ(detector.changed(p), c.changes_hash) << c.what;
  }
}

// Floor id "ab" with name "c" and id "a" with name "bc" join to the same characters; the hashes
// must still differ.
TEST(AutosaveHash, TextsAreFencedSoSplitsHashApart) {
  document::Project a = document::Project::make_default();
  document::Project b = a;
  a.floors_mut()[0].id = "ab";
  a.floors_mut()[0].name = "c";
  b.floors_mut()[0].id = "a";
  b.floors_mut()[0].name = "bc";
  EXPECT_NE(testing::autosave_hash(a), testing::autosave_hash(b));
}

// With since unset, a hash other than last arms since at the given time. Traced: hash 7 at t0 arms
// since = t0; hash 8 at t0+20s leaves it; t0-1s and t0+29s are not due. At t0+30s it fires, clears
// since and stores 8, the hash it was given then, in last. So 8 at t0+90s is no change.
TEST(AutosaveDue, ArmsOnTheFirstChangeAndFiresThirtySecondsAfterIt) {
  const util::Instant t0{std::chrono::hours(5)};
  std::uint64_t last = 0;
  std::optional<util::Instant> since;
  EXPECT_FALSE(app::autosave_due(7, t0, last, since));
  EXPECT_EQ(since, t0);
  EXPECT_FALSE(app::autosave_due(8, t0 + 20s, last, since)); // a later change does not move it
  EXPECT_EQ(since, t0);
  EXPECT_FALSE(app::autosave_due(8, t0 - 1s, last, since)); // a clock that went back: not yet
  EXPECT_FALSE(app::autosave_due(8, t0 + 29s, last, since));
  EXPECT_TRUE(app::autosave_due(8, t0 + 30s, last, since));
  EXPECT_FALSE(since);
  EXPECT_EQ(last, 8u);
  EXPECT_FALSE(app::autosave_due(8, t0 + 90s, last, since)); // unchanged: never again
}

class AutosaveTest : public FilesAppTest {
protected:
  // Saves through Save As so that a current file exists; returns its path.
  fs::path save_as(const std::string& name = "plan.svj") {
    const fs::path file = dir() / name;
    // The scripted dialog answers Save As with this path; take_log drops the save's own records so
    // later checks see only auto-save ones.
    dialogs.answers = {file};
    app.save_project_as();
    take_log();
    return file;
  }

  // One frame after the test clock moved on.
  void frame_after(util::Duration d) {
    // The clock moves before the frame, so the auto-save step sees the later time.
    clock.advance(d);
    frame();
  }

  std::string saved_record(const fs::path& file) {
    return "INFO plantora::app] Auto-saved to: " + file.string();
  }

  void move_first_element(float dx) {
    auto& e = app.project.current_floor_mut().elements.at(0);
    e.shape.translate(dx, 0);
  }
};

// With no current file, five rounds of an edit and 40 s leave no log and nothing in the directory.
TEST_F(AutosaveTest, NothingIsSavedWithoutACurrentFile) {
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 20));
  for (int i = 0; i < 5; ++i) {
    move_first_element(1);
    frame_after(40s);
  }
  EXPECT_TRUE(take_log().empty());
  EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(AutosaveTest, SavesThirtySecondsAfterTheFirstNoticedChangeOnly) {
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 20));
  const fs::path file = save_as();
  frame();               // the first frame with a current file arms the step
  move_first_element(1); // a change while armed is part of that save, not the next one
  frame_after(29s);
  EXPECT_TRUE(take_log().empty());
  // The file is removed one second before the save is due, so finding it again proves the
  // auto-save wrote it.
  fs::remove(file);
  frame_after(1s);
  EXPECT_EQ(take_log(), std::vector<std::string>{saved_record(file)});
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(app.status && app.status->first.starts_with("Auto"));

  // Idle, or only a colour, a rotation or a lock changed: never saved again.
  frame_after(60s);
  auto& e = app.project.current_floor_mut().elements[0];
  e.style.fill = drawing::Color{1, 2, 3, 255};
  e.rotation = 0.3f;
  e.locked = true;
  frame();
  frame_after(60s);
  frame_after(60s);
  EXPECT_TRUE(take_log().empty());

  // Editing every 10 s for two minutes: a save 30 s after the first edit of each round.
  int saves = 0;
  std::vector<int> save_times;
  // Traced: the edit at 0 arms the step, edits at 10 and 20 do not move it, and 30 saves (with
  // that round's edit). The edit at 40 arms again, so 70 saves; 80 arms, 110 saves; 120 arms with
  // only 0 s elapsed.
  for (int t = 0; t <= 120; t += 10) {
    move_first_element(1);
    frame_after(t == 0 ? 0s : 10s);
    const auto log = take_log();
    if (!log.empty()) {
      save_times.push_back(t);
      saves += static_cast<int>(log.size());
    }
  }
  EXPECT_EQ(save_times, (std::vector<int>{30, 70, 110}));
  EXPECT_EQ(saves, 3);
}

TEST_F(AutosaveTest, AFailedAutoSaveLogsOneErrorAndWaitsForTheNextChange) {
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 20));
  const fs::path folder = dir() / "sub";
  fs::create_directory(folder);
  const fs::path file = save_as("sub/plan.svj");
  frame();
  // Removing the folder makes the due save fail.
  fs::remove_all(folder);
  frame_after(30s);
  const auto log = take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("ERROR plantora::app] Auto-save failed: I/O error: ")) << log[0];
  EXPECT_FALSE(app.status); // the Save As message has expired; the failure shows none

  frame_after(60s);
  EXPECT_TRUE(take_log().empty()); // no retry of its own
  fs::create_directory(folder);
  // The folder is back, but only a new edit arms the step again: the frame at 496 arms it and the
  // one 30 s later saves.
  move_first_element(5);
  frame();
  frame_after(30s);
  EXPECT_EQ(take_log(), std::vector<std::string>{saved_record(file)});
}

TEST_F(AutosaveTest, TheSwitchStopsSavingAndAnOldChangeSavesAtOnceWhenBack) {
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 20));
  const fs::path file = save_as();
  frame();
  open_menu("View");
  click("menu/Auto-save");
  EXPECT_FALSE(app.auto_save);
  // While switched off, 120 s pass with nothing written.
  frame_after(120s);
  EXPECT_TRUE(take_log().empty());
  click("menu/Auto-save");
  EXPECT_TRUE(app.auto_save);
  // The change armed before the switch is older than 30 s, so switching back on saves at once.
  EXPECT_EQ(take_log(), std::vector<std::string>{saved_record(file)});
}

TEST_F(AutosaveTest, AnOpenedProjectIsRewrittenOnceAfterThirtySeconds) {
  const fs::path file = dir() / "opened.svj";
  // The file is written directly, so only the open makes it current.
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  app.open_project_from_path(file);
  take_log();
  // The first frame after opening arms the step with no edit. The frame at 35 s writes the file
  // once, and the one at 95 s, with the hash unchanged, does not.
  frame();
  frame_after(10s);
  frame_after(25s);
  frame_after(60s);
  EXPECT_EQ(take_log(), std::vector<std::string>{saved_record(file)});
}

} // namespace
} // namespace plantora::testing
