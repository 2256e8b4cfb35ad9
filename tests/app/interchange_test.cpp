// The File menu's exports, SVG import and background pictures, driven headless with the real
// renderer and codecs, scripted dialogs and counted textures.

#include "counting_textures.hpp"
#include "exporting/floor_svg.hpp"
#include "files_fixture.hpp"
#include "platform/png_jpeg_codec.hpp"
#include "platform/rsvg_renderer.hpp"
#include "support/fifo_watchdog.hpp"

#include <algorithm>
#include <functional>

namespace plantora::testing {
namespace {

// The real SVG renderer, PNG/JPEG codec and counting texture store, grouped so that the test class
// can own them.
struct RealImaging {
  platform::RsvgRenderer renderer;
  platform::PngJpegCodec codec;
  CountingTextures textures;
};

// RealImaging comes first in the base list, so its members are constructed before FilesAppTest,
// whose constructor takes their addresses.
class InterchangeTest : protected RealImaging, public FilesAppTest {
protected:
  InterchangeTest() : FilesAppTest(&renderer, &codec, &textures) {}

  document::Floor& floor() { return app.project.current_floor_mut(); }

  // Writes the bytes in binary mode into the test directory and returns the full path, ready to be
  // queued as a dialog answer.
  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    const auto p = dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // A w by h RGBA picture with every byte 128, encoded by the real codec. std::size_t{w} makes the
  // product w*h*4 be computed in the wider type, and encode_png is assumed to succeed.
  std::string png_of(std::uint32_t w, std::uint32_t h) {
    imaging::RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 128)};
    return *codec.encode_png(image);
  }
};

using Command = void (app::PlantoraApp::*)();

// Each dialog command: its dialog, filters and proposed name; cancelled, nothing happens at all.
TEST_F(InterchangeTest, CancelledDialogsShowTheirFiltersAndChangeNothing) {
  using Filters = std::vector<ui::FileFilter>;
  // One row per command: the member to call, whether it opens a save dialog, the expected filters,
  // and the proposed name. Open dialogs propose an empty name.
  const struct {
    Command command;
    bool save;
    Filters filters;
    std::string proposed;
  } cases[] = {
      {&app::PlantoraApp::export_svg, true, {{"SVG", {"svg"}}}, "ground.svg"},
      {&app::PlantoraApp::export_png, true, {{"PNG", {"png"}}}, "ground.png"},
      {&app::PlantoraApp::export_pdf, true, {{"PDF", {"pdf"}}}, "ground.pdf"},
      {&app::PlantoraApp::export_json, true, {{"JSON", {"json"}}}, "config.json"},
      {&app::PlantoraApp::import_svg_as_elements,
       false,
       {{"SVG", {"svg"}}, {"All Files", {"*"}}},
       ""},
      {&app::PlantoraApp::import_background,
       false,
       {{"Images", {"svg", "png", "jpg", "jpeg"}},
        {"SVG", {"svg"}},
        {"PNG", {"png"}},
        {"All Files", {"*"}}},
       ""},
  };
  // The floor has an element and its SVG is taken first, so any change by a cancelled command
  // would show. take_log empties the log beforehand.
  floor().elements.push_back(rect_element("room_1", "Room 1", 0, 0));
  const std::string before = exporting::floor_to_svg(floor());
  take_log();
  for (const auto& c : cases) {
    // dialogs.calls is cleared for each case, so each command must open exactly one dialog. No
    // answer is queued, so every dialog is cancelled.
    dialogs.calls.clear();
    (app.*c.command)();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].save, c.save);
    EXPECT_EQ(dialogs.calls[0].filters, c.filters);
    EXPECT_EQ(dialogs.calls[0].proposed_name, c.proposed);
    EXPECT_FALSE(app.status) << c.proposed;
    EXPECT_TRUE(take_log().empty()) << c.proposed;
  }
  EXPECT_EQ(exporting::floor_to_svg(floor()), before);
  EXPECT_FALSE(floor().background_svg);
}

// The proposed name comes from the floor id "upper", not from its display name.
TEST_F(InterchangeTest, ProposedNamesUseTheFloorId) {
  floor().id = "upper";
  floor().name = "Upper Floor";
  app.export_svg();
  EXPECT_EQ(dialogs.calls.at(0).proposed_name, "upper.svg");
}

// The four queued answers are used in order, one by each export call below.
TEST_F(InterchangeTest, ExportsWriteTheirFilesAndReport) {
  floor().elements.push_back(rect_element("room_1", "Room 1", 10, 20));
  const auto svg = dir() / "out.svg", png = dir() / "out.png", pdf = dir() / "out.pdf",
             json = dir() / "config.json";
  dialogs.answers = {svg, png, pdf, json};

  app.export_svg();
  EXPECT_EQ(read_text(svg), exporting::floor_to_svg(floor()));
  EXPECT_EQ(status_text(), "SVG exported successfully");

  app.export_png();
  EXPECT_EQ(status_text(), "PNG exported successfully");
  const std::string png_bytes = read_text(png);
  // The exported PNG's dimensions are read back through the codec from the written bytes.
  const auto size = codec.read_size(png_bytes, imaging::RasterFormat::Png);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, (imaging::PictureSize{1600, 1000})); // the 800 x 500 floor at twice its size

  app.export_pdf();
  EXPECT_EQ(status_text(), "PDF exported successfully");
  EXPECT_TRUE(read_text(pdf).starts_with("%PDF-"));

  // The status is cleared first, so its absence afterwards shows that a successful JSON export
  // sets none.
  app.status.reset();
  app.export_json();
  EXPECT_EQ(read_text(json), app.project.get_config_json());
  EXPECT_FALSE(app.status); // a successful JSON export shows nothing
  EXPECT_TRUE(errors().empty());
}

// A floor 0.25 wide fails both picture exports before any dialog opens. The status keeps only the
// later PDF message, while both failures are logged.
TEST_F(InterchangeTest, AFloorTooNarrowForAPictureOpensNoDialog) {
  floor().viewbox_width = 0.25f;
  app.export_png();
  app.export_pdf();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(status_text(), "Failed to generate PDF: Invalid dimensions");
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "ERROR plantora::app] Failed to generate PNG: Invalid dimensions",
                          "ERROR plantora::app] Failed to generate PDF: Invalid dimensions"}));
}

// The target directory does not exist. The PDF failure goes to both the status and the log, while
// the JSON failure is only logged.
TEST_F(InterchangeTest, FailedWritesAreReportedAndJsonOnlyLogged) {
  const auto nowhere = dir() / "missing" / "out";
  dialogs.answers = {nowhere, nowhere};
  app.export_pdf();
  EXPECT_EQ(status_text(), "Failed to save PDF: No such file or directory");
  app.status.reset();
  app.export_json();
  EXPECT_FALSE(app.status);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "ERROR plantora::app] Failed to save PDF: No such file or directory",
                          "ERROR plantora::app] Failed to save JSON: No such file or directory"}));
}

// Rect x 10 plus translate(100,0) gives 110. New room ids continue after room_7 as room_8 and
// room_9, the red line becomes a "Wall" with a line_ id, and fill-opacity 0.5 gives alpha 127
// (0.5*255 = 127.5 truncated). Three elements are imported, four are on the floor, and the view
// box takes 400 by 300.
TEST_F(InterchangeTest, ImportAddsRoomsAndWallsAndTakesTheDrawingsViewBox) {
  floor().elements.push_back(rect_element("room_7", "Room 7", 0, 0));
  dialogs.answers = {write_file("plan.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg"
      width="400" height="300"><g transform="translate(100,0)">
      <rect x="10" y="20" width="100" height="50"/></g>
      <line x1="0" y1="0" x2="50" y2="0" stroke="#ff0000"/>
      <polygon points="0,0 40,0 20,30" fill="#00ff00" fill-opacity="0.5"/></svg>)svg")};
  app.import_svg_as_elements();
  EXPECT_EQ(status_text(), "Imported 3 elements from SVG");
  EXPECT_EQ(floor().viewbox_width, 400.0f);
  EXPECT_EQ(floor().viewbox_height, 300.0f);
  ASSERT_EQ(floor().elements.size(), 4u);
  const auto& room = floor().elements[1];
  EXPECT_EQ(room.id, "room_8");
  EXPECT_EQ(room.shape, (drawing::Shape{drawing::Rect{110, 20, 100, 50}}));
  EXPECT_EQ(floor().elements[2].name, "Wall");
  EXPECT_TRUE(floor().elements[2].id.starts_with("line_"));
  EXPECT_EQ(floor().elements[3].id, "room_9");
  ASSERT_TRUE(floor().elements[3].style.fill);
  EXPECT_EQ(floor().elements[3].style.fill->a, 127);
}

TEST_F(InterchangeTest, ImportOfAnInkscapeDrawingFillsItsViewBox) {
  dialogs.answers = {std::filesystem::path(PLANTORA_TEST_DIR) /
                     "fixtures/svg/inkscape/layers_inkscape.svg"};
  app.import_svg_as_elements();
  EXPECT_TRUE(status_text().starts_with("Imported ")) << status_text();
  ASSERT_FALSE(floor().elements.empty());
  // 210 x 148 mm at 96 per inch; every room lies inside it.
  EXPECT_NEAR(floor().viewbox_width, 210 * 96 / 25.4, 0.01);
  // Each element's bounding box must lie within 0 and the view box width, with a 0.01 tolerance.
  for (const auto& e : floor().elements) {
    const auto box = e.shape.bounding_box();
    EXPECT_GE(box.min.x, -0.01f);
    EXPECT_LE(box.max.x, floor().viewbox_width + 0.01f) << e.id;
  }
}

// Two answers are queued: a truncated SVG, then a file that does not exist. The parse error
// reaches the status and exactly one log line, the read error names the missing file, and the
// floor keeps its elements and view box width.
TEST_F(InterchangeTest, FailedImportLeavesTheFloorAndLogs) {
  dialogs.answers = {write_file("broken.svg", "<svg><rect"), dir() / "absent.svg"};
  const float width = floor().viewbox_width;
  app.import_svg_as_elements();
  EXPECT_TRUE(status_text().starts_with("Failed to import SVG: Failed to parse SVG: "))
      << status_text();
  const auto logged = errors();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("ERROR plantora::app] SVG import error: Failed to parse SVG: "))
      << logged[0];
  app.import_svg_as_elements();
  EXPECT_EQ(status_text(), "Failed to import SVG: Failed to read file: No such file or directory");
  EXPECT_TRUE(floor().elements.empty());
  EXPECT_EQ(floor().viewbox_width, width);
}

TEST_F(InterchangeTest, NamedPipesAreRefusedAtOnce) {
  {
    FifoWatchdog fifo(dir() / "plan.svg");
    dialogs.answers = {fifo.path()};
    app.import_svg_as_elements();
    EXPECT_EQ(status_text(), "Failed to import SVG: Failed to read file: Not a regular file");
    // The watchdog must not have fired: the SVG import refused the pipe as not a regular file.
    EXPECT_FALSE(fifo.fired());
  }
  FifoWatchdog fifo(dir() / "plan.png");
  dialogs.answers = {fifo.path()};
  // A background import cannot size the pipe, so the view box stays 800. The load error appears
  // only when a frame makes the canvas try to load it.
  app.import_background();
  EXPECT_EQ(floor().viewbox_width, 800.0f); // the picture could not be sized
  take_log();
  frame();
  EXPECT_EQ(errors(), std::vector<std::string>{"ERROR plantora::ui::canvas] Failed to load "
                                               "background SVG: Failed to load image: Not a "
                                               "regular file"});
  EXPECT_FALSE(fifo.fired());
}

TEST_F(InterchangeTest, BackgroundIsLoadedDrawnAndCleared) {
  // The upper-case .PNG extension is still decoded as PNG, and the view box takes the picture's 30
  // by 20.
  const auto path = write_file("plan.PNG", png_of(30, 20));
  dialogs.answers = {path};
  app.import_background();
  EXPECT_EQ(status_text(), "Imported background: " + path.string());
  EXPECT_EQ(floor().background_svg, path.string());
  EXPECT_EQ(floor().viewbox_width, 30.0f);
  EXPECT_EQ(floor().viewbox_height, 20.0f);
  take_log();

  // Across two frames there is one upload named background_ plus the path, and exactly one "Loaded
  // background" info line.
  frames(2); // loaded once, then kept
  ASSERT_EQ(textures.uploads.size(), 1u);
  EXPECT_EQ(textures.uploads[0].name, "background_" + path.string());
  EXPECT_EQ(textures.uploads[0].size, (imaging::PictureSize{30, 20}));
  EXPECT_EQ(app.canvas.background_size, (ui::Vec2{30, 20}));
  const auto logged = take_log();
  EXPECT_EQ(
      std::count(logged.begin(), logged.end(),
                 "INFO plantora::ui::canvas] Loaded background: " + path.string() + " (30x20)"),
      1);

  // Clearing drops the path from the floor and the canvas and frees the texture, but keeps the 30
  // view box width. A second clear with nothing set still reports.
  app.clear_background();
  EXPECT_EQ(status_text(), "Cleared background");
  EXPECT_FALSE(floor().background_svg);
  EXPECT_FALSE(app.canvas.background_path);
  EXPECT_TRUE(textures.live.empty()); // the texture is freed
  EXPECT_EQ(floor().viewbox_width, 30.0f);
  app.clear_background(); // nothing to clear: still reported
  EXPECT_EQ(status_text(), "Cleared background");
}

// Each picture here cannot be sized: BMP bytes, PNG bytes behind a .jpg name, a file named only
// ".svg", and zero or negative SVG sizes. The path is still stored and the import reported, while
// the view box keeps 800.
TEST_F(InterchangeTest, PicturesThatCannotBeSizedKeepTheViewBoxButAreStored) {
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"plan.bmp", "BM"},
      {"png_named.jpg", png_of(4, 4)}, // decoded as JPEG by its name: fails
      {".svg", "<svg width='10' height='10'/>"},
      {"bad.svg", "<svg width='0' height='10'/>"},
      {"negative.svg", "<svg width='-800' height='600'/>"},
      {"negative_height.svg", "<svg width='800' height='-1' viewBox='0 0 80 60'/>"},
  };
  for (const auto& c : cases) {
    dialogs.answers = {write_file(c.name, c.bytes)};
    app.import_background();
    EXPECT_EQ(floor().background_svg, (dir() / c.name).string());
    EXPECT_EQ(floor().viewbox_width, 800.0f) << c.name;
    EXPECT_EQ(status_text(), "Imported background: " + (dir() / c.name).string());
  }
}

// An SVG background takes its width and height attributes as the view box and is uploaded at that
// size.
TEST_F(InterchangeTest, SvgBackgroundTakesItsDocumentSize) {
  dialogs.answers = {write_file("plan.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg"
      width="800" height="600"><rect width="10" height="10"/></svg>)svg")};
  app.import_background();
  EXPECT_EQ(floor().viewbox_width, 800.0f);
  EXPECT_EQ(floor().viewbox_height, 600.0f);
  frame();
  ASSERT_EQ(textures.uploads.size(), 1u);
  EXPECT_EQ(textures.uploads[0].size, (imaging::PictureSize{800, 600}));
}

// A broken picture is tried in every frame and logged each time, but read only while it changes.
TEST_F(InterchangeTest, AMissingPictureIsLoggedInEveryFrame) {
  // The path is set directly, with no file behind it. Three frames give three identical errors and
  // no upload, yet background_loader.attempts() stays 1 because the path never changes.
  floor().background_svg = (dir() / "gone.png").string();
  take_log();
  frames(3);
  const std::string expected = "ERROR plantora::ui::canvas] Failed to load background SVG: "
                               "Failed to load image: No such file or directory";
  EXPECT_EQ(errors(), (std::vector<std::string>(3, expected)));
  EXPECT_TRUE(textures.uploads.empty());
  EXPECT_EQ(app.canvas.background_loader.attempts(), 1);
}

} // namespace
} // namespace plantora::testing
