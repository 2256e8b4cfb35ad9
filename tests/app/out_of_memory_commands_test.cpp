// Commands whose memory follows the document, run in a child process whose address space may
// grow only a little: each fails with its own error, and the program and the document go on.
// What a test sets up stays alive across the limited call, since memory freed before it would
// be room the child could use.

#include "files_fixture.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/memory_limit.hpp"

#include <filesystem>
#include <functional>

namespace plantora::testing {
namespace {

constexpr std::size_t MiB = 1u << 20;

struct RealImaging {
  platform::RsvgRenderer renderer;
  platform::PngJpegCodec codec;
};

class OutOfMemoryCommands : protected RealImaging, public FilesAppTest {
protected:
  OutOfMemoryCommands() : FilesAppTest(&renderer, &codec) {}

  document::Floor& floor() { return app.project.current_floor_mut(); }

  // Some 10 MB of elements, none with memory of its own besides the floor's list.
  void add_rooms(document::Floor& f, int count = 50'000) {
    f.elements.reserve(f.elements.size() + static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
      f.elements.push_back(rect_element("room_" + std::to_string(i), "Room " + std::to_string(i),
                                        static_cast<float>(i % 200) * 4, 0, 3, 3));
  }
};

using Command = void (app::PlantoraApp::*)();

TEST_F(OutOfMemoryCommands, ExportsFailBeforeTheirDialog) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  struct Case {
    const char* what;
    bool big_picture; // else many rooms
    Command command;
    std::size_t extra;
    const char* error;
    bool shown; // on the status line as well as in the log
  };
  // A 2048-unit floor is a 4096 x 4096 picture: 64 MB of pixels, and as much again for the
  // encoder's room.
  const Case cases[] = {
      {"picture", true, &app::PlantoraApp::export_png, 32 * MiB,
       "Failed to generate PNG: out of memory", true},
      {"encoder", true, &app::PlantoraApp::export_png, 80 * MiB,
       "Failed to generate PNG: out of memory", true},
      {"document", true, &app::PlantoraApp::export_pdf, 32 * MiB,
       "Failed to generate PDF: out of memory", true},
      {"drawing", false, &app::PlantoraApp::export_svg, 2 * MiB,
       "Failed to generate SVG: out of memory", true},
      {"configuration", false, &app::PlantoraApp::export_json, 2 * MiB,
       "Failed to generate JSON: out of memory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    floor().elements.clear();
    floor().viewbox_width = floor().viewbox_height = c.big_picture ? 2048.0f : 800.0f;
    if (!c.big_picture)
      add_rooms(floor());
    const int code = run_with_memory_left(c.extra, [&] {
      (app.*c.command)();
      const std::string expected_log = std::string("ERROR plantora::app] ") + c.error;
      return dialogs.calls.empty() && status_text() == (c.shown ? c.error : "") &&
             errors() == std::vector<std::string>{expected_log};
    });
    EXPECT_EQ(code, 0);
  }
}

TEST_F(OutOfMemoryCommands, SaveKeepsTheEarlierFile) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  const auto file = dir() / "plan.svj";
  std::ofstream(file) << "earlier";
  app.current_file = file;
  add_rooms(floor());
  const int code = run_with_memory_left(2 * MiB, [&] {
    app.save_project();
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir()))
      ++files; // no temporary file is left
    return status_text() == "Error saving file: I/O error: out of memory" &&
           read_text(file) == "earlier" && files == 1;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(OutOfMemoryCommands, CopyAndPasteChangeNothing) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  add_rooms(floor());
  for (const auto& e : floor().elements)
    app.canvas.selected_ids.insert(e.id);
  int code = run_with_memory_left(2 * MiB, [&] {
    // False: a cut then deletes nothing.
    return !app.copy_selected(shell) && status_text() == "Failed to copy: out of memory" &&
           app.clipboard.empty();
  });
  EXPECT_EQ(code, 0);

  app.clipboard = floor().elements;
  code = run_with_memory_left(2 * MiB, [&] {
    app.paste();
    return status_text() == "Failed to paste: out of memory" && floor().elements.size() == 50'000 &&
           app.history.undo_stack().empty();
  });
  EXPECT_EQ(code, 0);
}

TEST_F(OutOfMemoryCommands, ConfigurationTextIsNotApplied) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  document::Project other = document::Project::make_default();
  add_rooms(other.floors_mut()[0]);
  app.json_editor.json_text = other.get_config_json();
  for (const bool validate : {true, false}) {
    const int code = run_with_memory_left(2 * MiB, [&] {
      if (validate)
        app.json_editor.validate_json();
      else
        app.json_editor.apply_to_canvas(app.project);
      // Checked, the text is neither valid nor invalid: it could not be read through.
      const bool unread = !validate || std::holds_alternative<ui::json_editor::NotValidated>(
                                           app.json_editor.validation);
      return app.json_editor.apply_error == "Failed to parse JSON: out of memory" && unread &&
             floor().elements.empty() && app.project.config().floors[0].rooms.empty();
    });
    EXPECT_EQ(code, 0) << (validate ? "validate" : "apply");
  }
}

} // namespace
} // namespace plantora::testing
