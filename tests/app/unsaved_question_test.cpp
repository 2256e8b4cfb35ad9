// "Save changes to …?": New Project, Open, a recent file, Exit and the window's close control
// ask while the project holds changes its file does not, and the status bar marks them.

#include "files_fixture.hpp"

#include "document/svj.hpp"

#include <functional>

namespace plantora::testing {
namespace {

namespace fs = std::filesystem;
namespace k = ui::keys;
using ui::mods::Control;

class UnsavedQuestionTest : public FilesAppTest {
protected:
  // Saves the project through Save As to `file`, which becomes the current file.
  void save_as(const fs::path& file) {
    dialogs.answers = {file};
    app.save_project_as();
    frame();
  }

  // A rectangle dragged out on the canvas, as a user draws it.
  void draw_room() {
    app.canvas_settings.tool = ui::Tool::Rectangle;
    frame();
    const auto& area = item("canvas/area");
    const ImVec2 c(area.center_x(), area.center_y());
    drag(c, ImVec2(c.x + 120.0f, c.y + 90.0f));
  }

  bool asked() const { return probe.has("unsaved/question"); }
  std::string question() { return item("unsaved/question").text; }
  std::string file_field() { return status_fields().at(0); }
  std::size_t elements() const { return app.project.current_floor().elements.size(); }

  std::size_t elements_in(const fs::path& file) {
    const auto loaded = document::svj::load_project(file);
    EXPECT_TRUE(loaded) << file;
    return loaded ? loaded->current_floor().elements.size() : 0;
  }

  void close_control() {
    shell.close_requested = true;
    frame();
  }

  void file_menu(const char* entry) {
    open_menu("File");
    click(std::string("menu/") + entry);
  }
};

TEST_F(UnsavedQuestionTest, TheCloseControlAndExitAskAndCancelOrEscapeKeepEverything) {
  const fs::path file = dir() / "house.svj";
  save_as(file);
  EXPECT_EQ(file_field(), "house.svj");
  draw_room();
  ASSERT_EQ(elements(), 1u);
  frame();
  EXPECT_EQ(file_field(), "house.svj *");

  close_control();
  frame();
  EXPECT_FALSE(shell.closed);
  ASSERT_TRUE(asked());
  EXPECT_EQ(question(), "Save changes to house.svj?");
  answer("unsaved/cancel");
  frame();
  EXPECT_FALSE(asked());
  EXPECT_FALSE(shell.closed);
  EXPECT_EQ(elements(), 1u);
  EXPECT_EQ(file_field(), "house.svj *");

  file_menu("Exit");
  frame();
  ASSERT_TRUE(asked());
  tap(k::Escape);
  frame();
  EXPECT_FALSE(asked());
  EXPECT_FALSE(shell.closed);
  EXPECT_EQ(elements(), 1u);

  // Don't Save ends the program and leaves the file as it was saved.
  close_control();
  answer("unsaved/dont_save");
  EXPECT_TRUE(shell.closed);
  EXPECT_EQ(elements_in(file), 0u);
}

TEST_F(UnsavedQuestionTest, SaveGoesOnOnlyOnceTheSaveSucceeded) {
  draw_room();
  tap('N', Control);
  EXPECT_EQ(question(), "Save changes to Untitled?");

  // Without a current file Save goes through Save As; cancelled, nothing is saved or replaced.
  answer("unsaved/save");
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(elements(), 1u);
  EXPECT_FALSE(app.current_file);
  frame();
  EXPECT_FALSE(asked());

  // A failed save keeps the project too.
  tap('N', Control);
  dialogs.answers = {dir() / "missing" / "plan.svj"};
  answer("unsaved/save");
  EXPECT_TRUE(status_text().starts_with("Error saving file: ")) << status_text();
  EXPECT_EQ(elements(), 1u);
  frame();
  EXPECT_EQ(file_field(), "plan.svj *");

  // Saved: then the new project.
  const fs::path file = dir() / "plan.svj";
  tap('N', Control);
  EXPECT_EQ(question(), "Save changes to plan.svj?");
  app.current_file.reset(); // the failed Save As kept its path; this Save asks again
  dialogs.answers = {file};
  answer("unsaved/save");
  EXPECT_EQ(elements_in(file), 1u);
  EXPECT_EQ(elements(), 0u);
  EXPECT_FALSE(app.current_file);
  frame();
  EXPECT_EQ(file_field(), "Unsaved");

  // Exit with Save writes the current file and then ends the program.
  app.open_project_from_path(file);
  draw_room();
  file_menu("Exit");
  answer("unsaved/save");
  EXPECT_TRUE(shell.closed);
  EXPECT_EQ(elements_in(file), 2u);
}

TEST_F(UnsavedQuestionTest, EveryCommandThatDropsTheProjectAsksOnlyWhileAChangeIsUnsaved) {
  const fs::path other = dir() / "other.svj";
  document::Project three = document::Project::make_default();
  for (const char* id : {"room_1", "room_2", "room_3"})
    three.current_floor_mut().add_element(rect_element(id, id, 0, 0));
  ASSERT_TRUE(document::svj::save_project(three, other, wall_clock));
  app.recent_files = {other};

  const auto recent = [&] {
    open_menu("File");
    click("menubar/Recent Files");
    frame();
    click("menu/other.svj");
  };
  struct Trigger {
    const char* name;
    std::function<void()> run;
    std::function<bool()> done;
  };
  const auto opened = [&] { return app.current_file == other && elements() == 3; };
  const Trigger triggers[] = {
      {"New Project", [&] { file_menu("New Project"); }, [&] { return elements() == 0; }},
      {"Ctrl+N", [&] { tap('N', Control); }, [&] { return elements() == 0; }},
      {"Open...",
       [&] {
         dialogs.answers = {other};
         file_menu("Open... (Ctrl+O)");
       },
       opened},
      {"Ctrl+O",
       [&] {
         dialogs.answers = {other};
         tap('O', Control);
       },
       opened},
      {"a recent file", recent, opened},
      {"Exit", [&] { file_menu("Exit"); }, [&] { return shell.closed; }},
      {"the close control", [&] { close_control(); }, [&] { return shell.closed; }},
  };
  for (const Trigger& t : triggers) {
    app.new_project();
    app.current_file.reset();
    shell.closed = false;
    t.run();
    frame();
    EXPECT_FALSE(asked()) << t.name << ": nothing unsaved";
    EXPECT_TRUE(t.done()) << t.name << ": nothing unsaved";

    app.new_project();
    shell.closed = false;
    app.project.current_floor_mut().add_element(rect_element("room_9", "Kept", 0, 0));
    t.run();
    frame();
    EXPECT_TRUE(asked()) << t.name;
    EXPECT_EQ(elements(), 1u) << t.name;
    EXPECT_FALSE(shell.closed) << t.name;
    answer("unsaved/dont_save");
    EXPECT_TRUE(t.done()) << t.name;
  }
}

// A file mended as it opens (here a room without element, drawn) no longer matches the project.
TEST_F(UnsavedQuestionTest, AFileMendedAsItOpensAsksBeforeTheMendIsDropped) {
  const fs::path file = dir() / "hand.svj";
  document::Project p = document::Project::make_default();
  p.config_mut().floors[0].rooms["hall"] = {"Hall", 200, 150, {}};
  write_unsynced_project(file, p, wall_clock);
  app.open_project_from_path(file);
  frame();
  EXPECT_EQ(file_field(), "hand.svj *");
  file_menu("New Project");
  frame();
  ASSERT_TRUE(asked());
  answer("unsaved/save");
  EXPECT_EQ(elements(), 0u);
  EXPECT_EQ(elements_in(file), 1u);
}

TEST_F(UnsavedQuestionTest, ClosingTheWindowWhileTheQuestionIsUpLeadsToTheExit) {
  draw_room();
  tap('N', Control);
  ASSERT_TRUE(asked());
  close_control();
  EXPECT_FALSE(shell.closed);
  answer("unsaved/dont_save");
  EXPECT_TRUE(shell.closed);
}

TEST_F(UnsavedQuestionTest, TheQuestionTakesTheKeysEscapeIncluded) {
  app.canvas_settings.tool = ui::Tool::Polygon;
  frame();
  const auto& area = item("canvas/area");
  click_at(ImVec2(area.center_x(), area.center_y()));
  click_at(ImVec2(area.center_x() + 100.0f, area.center_y()));
  ASSERT_EQ(app.canvas.polygon_points.size(), 2u);
  app.project.current_floor_mut().add_element(rect_element("room_1", "A", 0, 0));
  app.canvas.selected_id = "room_1";
  tap('N', Control);
  ASSERT_TRUE(asked());
  tap(k::Delete);
  tap('R');
  tap(k::Escape);
  EXPECT_FALSE(app.unsaved_question);
  EXPECT_EQ(app.canvas.polygon_points.size(), 2u);
  EXPECT_TRUE(app.canvas.drawing_polygon);
  EXPECT_EQ(elements(), 1u);
  EXPECT_EQ(app.canvas_settings.tool, ui::Tool::Polygon);
}

TEST_F(UnsavedQuestionTest, OnlyChangesTheFileWouldShowCountUntilTheNextSave) {
  const fs::path file = dir() / "house.svj";
  app.project.current_floor_mut().add_element(rect_element("room_1", "Hall", 100, 100, 200, 150));
  save_as(file);
  app.open_project_from_path(file);
  frame();
  EXPECT_EQ(file_field(), "house.svj");

  // Looking around is no change: selecting, zooming, the tools.
  app.canvas.zoom = 2.0f;
  frame();
  const ImVec2 hall(app.canvas.origin.x + 250.0f * app.canvas.scale,
                    app.canvas.origin.y + 200.0f * app.canvas.scale);
  click_at(hall);
  ASSERT_EQ(app.canvas.selected_id, "room_1");
  tap('R');
  frame();
  EXPECT_EQ(file_field(), "house.svj");

  // Locking is.
  tap('L', Control);
  EXPECT_TRUE(app.project.current_floor().elements[0].locked);
  EXPECT_EQ(file_field(), "house.svj *");
  tap('S', Control);
  frame();
  EXPECT_EQ(file_field(), "house.svj");

  // A change on the canvas shows in the frame it asks for.
  draw_room();
  EXPECT_GT(shell.repaints, 0);
  frame();
  EXPECT_EQ(file_field(), "house.svj *");

  // What auto-save writes is saved.
  clock.advance(std::chrono::seconds(31));
  frame();
  frame();
  EXPECT_EQ(elements_in(file), 2u);
  EXPECT_EQ(file_field(), "house.svj");
  close_control();
  EXPECT_TRUE(shell.closed);
}

} // namespace
} // namespace plantora::testing
