// Open, Save, Save As and the recent-files list, driven through the keyboard and the File menu
// with scripted native dialogs.

#include "files_fixture.hpp"

#include "document/recent_files.hpp"
#include "document/svj.hpp"
#include "support/fifo_watchdog.hpp"

#include <cstdio>
#include <cstring>

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;
using FileCommandsTest = FilesAppTest;

// A plain ustar archive of the given members, for files this program would never write.
std::string tar_of(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, body] : members) {
    char h[512] = {};
    std::snprintf(h, 100, "%s", name.c_str());
    std::snprintf(h + 100, 8, "%07o", 0644);
    std::snprintf(h + 108, 8, "%07o", 0);
    std::snprintf(h + 116, 8, "%07o", 0);
    std::snprintf(h + 124, 12, "%011o", static_cast<unsigned>(body.size()));
    std::snprintf(h + 136, 12, "%011o", 1700000000u);
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
      sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    out.append(h, 512);
    out += body;
    out.append((512 - body.size() % 512) % 512, '\0');
  }
  out.append(1024, '\0');
  return out;
}

void expect_same_project(const document::Project& a, const document::Project& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.floors(), b.floors());
  EXPECT_EQ(a.config(), b.config());
  EXPECT_EQ(a.selected_floor_index, b.selected_floor_index);
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST_F(FileCommandsTest, CancelledDialogsChangeNothing) {
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 10));
  frame(); // the configuration panel's first frame synchronises the configuration
  const document::Project before = app.project;

  // The room is not saved: Open asks first, and goes on to its dialog without saving.
  ctrl_key('O');
  EXPECT_TRUE(dialogs.calls.empty());
  answer("unsaved/dont_save");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  EXPECT_EQ(dialogs.calls[0].filters,
            (std::vector<ui::FileFilter>{{"Plantora Project", {"svj"}}, {"All Files", {"*"}}}));

  // Save without a current file goes through Save As; its dialog is cancelled too.
  ctrl_key('S');
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_TRUE(dialogs.calls[1].save);
  EXPECT_EQ(dialogs.calls[1].proposed_name, "Untitled Project.svj");
  EXPECT_EQ(dialogs.calls[1].filters, (std::vector<ui::FileFilter>{{"Plantora Project", {"svj"}}}));

  expect_same_project(app.project, before);
  EXPECT_FALSE(app.current_file);
  EXPECT_FALSE(app.status);
  EXPECT_TRUE(take_log().empty());
  EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(FileCommandsTest, SaveAsProposesTheProjectNameAndThenSaveWritesTheChosenFile) {
  app.project.name = "Office";
  const fs::path file = dir() / "office.svj";
  dialogs.answers = {file};
  open_menu("File");
  click("menu/Save As...");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].proposed_name, "Office.svj");
  EXPECT_EQ(app.current_file, file);
  EXPECT_EQ(status_text(), "Saved: " + file.string());
  ASSERT_TRUE(fs::exists(file));

  // Ctrl+S writes the same file without asking; saving never touches the recent list.
  fs::remove(file);
  ctrl_key('S');
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(app.recent_files.empty());
  EXPECT_FALSE(fs::exists(recent_list()));
  EXPECT_TRUE(take_log().empty());
}

TEST_F(FileCommandsTest, FailedSaveAsReportsAndStillKeepsTheChosenPath) {
  const fs::path file = dir() / "missing-folder" / "plan.svj";
  dialogs.answers = {file};
  open_menu("File");
  click("menu/Save As...");
  EXPECT_EQ(app.current_file, file);
  ASSERT_TRUE(status_text().starts_with("Error saving file: I/O error: ")) << status_text();
  const std::string error = status_text().substr(std::strlen("Error saving file: "));
  EXPECT_EQ(take_log(),
            std::vector<std::string>{"ERROR plantora::app] Failed to save project: " + error});
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileCommandsTest, OpenReplacesTheDocumentAndPutsThePathFirstInTheRecentList) {
  auto& floor = app.project.current_floor_mut();
  floor.add_element(rect_element("room_1", "Hall", 10, 20));
  floor.elements.back().rotation = 0.5f;
  floor.elements.back().locked = true;
  app.project.name = "House";
  const fs::path file = dir() / "house.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  const document::Project saved = app.project;

  app.new_project();
  app.canvas.selected_id = "x";
  app.history.push(drawing::Action::add(rect_element("e", "E", 0, 0), "ground"));
  app.clipboard = {rect_element("c", "C", 0, 0)};
  dialogs.answers = {file};
  ctrl_key('O');

  expect_same_project(app.project, saved);
  EXPECT_EQ(app.current_file, file);
  EXPECT_FALSE(app.canvas.selected_id);
  EXPECT_TRUE(app.history.undo_stack().empty());
  EXPECT_EQ(app.clipboard.size(), 1u); // the clipboard survives an open
  EXPECT_EQ(app.json_editor.json_text, app.project.get_config_json());
  EXPECT_EQ(status_text(), "Opened: " + file.string());
  EXPECT_EQ(app.recent_files, std::vector<fs::path>{file});
  EXPECT_EQ(read_text(recent_list()), "[\n  \"" + file.string() + "\"\n]");

  // The recent entry opens the file again; it stays once, at the front.
  const fs::path other = dir() / "other.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, other, wall_clock));
  app.open_project_from_path(other);
  open_menu("File");
  click("menubar/Recent Files");
  frame();
  click("menu/house.svj");
  EXPECT_EQ(app.current_file, file);
  EXPECT_EQ(app.recent_files, (std::vector<fs::path>{file, other}));
}

TEST_F(FileCommandsTest, AnArchiveWithoutFloorsLeavesEverythingAsItWas) {
  const fs::path file = dir() / "broken.svj";
  write_bytes(file, tar_of({{"config.json", "{}"}, {"project.json", "{}"}}));
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 10, 20));
  app.history.push(drawing::Action::add(app.project.current_floor().elements.back(), "ground"));
  app.recent_files = {dir()};
  const document::Project before = app.project;

  app.open_project_from_path(file);
  EXPECT_EQ(status_text(), "Error opening file: Missing file in archive: floors.json");
  EXPECT_EQ(take_log(), std::vector<std::string>{
                            "ERROR plantora::app] Failed to open project: Missing file in archive: "
                            "floors.json"});
  expect_same_project(app.project, before);
  EXPECT_EQ(app.history.undo_stack().size(), 1u);
  EXPECT_FALSE(app.current_file);
  EXPECT_EQ(app.recent_files, std::vector<fs::path>{dir()});
  EXPECT_FALSE(fs::exists(recent_list()));
}

// A project cut short by a stopped save does not open; the error points to the whole copies that
// such saves left beside it, which open.
TEST_F(FileCommandsTest, AFailedOpenNamesTheEarlierCopiesBesideTheFile) {
  const fs::path file = dir() / "plan.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  const std::string whole = read_text(file);
  write_bytes(file, whole.substr(0, 700));
  write_bytes(dir() / "plan.svj~", whole);

  app.open_project_from_path(file);
  const std::string one = " (an earlier copy is kept in plan.svj~)";
  EXPECT_TRUE(status_text().starts_with("Error opening file: I/O error: ")) << status_text();
  EXPECT_TRUE(status_text().ends_with(one)) << status_text();
  const auto logged = errors();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].ends_with(one)) << logged[0];

  // A folder of a backup name is no copy; a link is followed to where the copies lie.
  write_bytes(dir() / "plan.svj~2", whole);
  fs::create_directory(dir() / "plan.svj~1");
  app.open_project_from_path(file);
  EXPECT_TRUE(status_text().ends_with(" (earlier copies are kept in plan.svj~, plan.svj~2)"))
      << status_text();
  fs::create_directory(dir() / "elsewhere");
  fs::create_symlink(file, dir() / "elsewhere" / "link.svj");
  app.open_project_from_path(dir() / "elsewhere" / "link.svj");
  EXPECT_TRUE(status_text().ends_with(" (earlier copies are kept in " +
                                      (dir() / "plan.svj~").string() + ", " +
                                      (dir() / "plan.svj~2").string() + ")"))
      << status_text();

  app.open_project_from_path(dir() / "plan.svj~");
  EXPECT_EQ(status_text(), "Opened: " + (dir() / "plan.svj~").string());
}

TEST_F(FileCommandsTest, ADeletedRecentEntryShowsAnIoErrorAndStaysListed) {
  const fs::path file = dir() / "gone.svj";
  ASSERT_TRUE(document::svj::save_project(app.project, file, wall_clock));
  app.open_project_from_path(file);
  fs::remove(file);
  const std::string list_before = read_text(recent_list());

  open_menu("File");
  click("menubar/Recent Files");
  frame();
  click("menu/gone.svj");
  EXPECT_TRUE(status_text().starts_with("Error opening file: I/O error: ")) << status_text();
  EXPECT_EQ(app.recent_files, std::vector<fs::path>{file});
  EXPECT_EQ(read_text(recent_list()), list_before);
}

// A named pipe in the list, or chosen in the dialog, is refused at once instead of freezing the
// window until another process writes into it; so is a recent-files list that is a pipe.
TEST_F(FileCommandsTest, ANamedPipeIsRefusedAtOnce) {
  FifoWatchdog fifo(dir() / "pipe.svj");
  const std::string refused = "Error opening file: I/O error: Not a regular file";
  dialogs.answers = {fifo.path()};
  ctrl_key('O');
  EXPECT_EQ(status_text(), refused);
  EXPECT_FALSE(app.current_file);

  app.set_status("");
  app.recent_files = {fifo.path()};
  open_menu("File");
  click("menubar/Recent Files");
  frame();
  click("menu/pipe.svj");
  EXPECT_EQ(status_text(), refused);
  EXPECT_EQ(app.recent_files, std::vector<fs::path>{fifo.path()});

  const app::PlantoraApp started(app::AppEnvironment{
      .clock = &clock, .recent_files_path = fifo.path(), .wall_clock = &wall_clock});
  EXPECT_TRUE(started.recent_files.empty());
  EXPECT_FALSE(fifo.fired());
}

TEST_F(FileCommandsTest, TheListKeepsTenAndTreatsBothSlashesAlike) {
  std::vector<fs::path> files;
  for (int i = 0; i < 11; ++i) {
    files.push_back(dir() / ("plan" + std::to_string(i) + ".svj"));
    ASSERT_TRUE(document::svj::save_project(app.project, files.back(), wall_clock));
  }
  // A hand-made list may hold more than ten; the next open cuts it.
  app.recent_files.assign(12, dir());
  for (const auto& f : files)
    app.open_project_from_path(f);
  ASSERT_EQ(app.recent_files.size(), 10u);
  EXPECT_EQ(app.recent_files.front(), files[10]);
  EXPECT_EQ(app.recent_files.back(), files[1]);
  EXPECT_EQ(document::read_recent_files(recent_list()), app.recent_files);

  // The same file written with backslashes is the same entry.
  std::string backslashed = files[5].string();
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  app.recent_files.insert(app.recent_files.begin(), fs::path(backslashed));
  app.open_project_from_path(files[5]);
  EXPECT_EQ(app.recent_files.size(), 10u);
  EXPECT_EQ(std::count(app.recent_files.begin(), app.recent_files.end(), files[5]), 1);
  EXPECT_EQ(std::count(app.recent_files.begin(), app.recent_files.end(), fs::path(backslashed)), 0);
}

TEST_F(FileCommandsTest, DrawnLinesTakeTheirIdsFromTheEnvironment) {
  app.canvas_settings.tool = ui::Tool::Line;
  app.canvas_settings.snap_to_grid = false;
  frame();
  const ImVec2 a{app.canvas.origin.x + 50, app.canvas.origin.y + 50};
  drag(a, ImVec2(a.x + 100, a.y + 60));
  ASSERT_EQ(app.project.current_floor().elements.size(), 1u);
  EXPECT_EQ(app.project.current_floor().elements[0].id,
            "line_00000000-0000-4000-8000-000000000001");
  // A fresh canvas after New Project keeps the source.
  app.new_project();
  EXPECT_EQ(app.canvas.uuids, &uuids);
}

} // namespace
} // namespace plantora::testing
