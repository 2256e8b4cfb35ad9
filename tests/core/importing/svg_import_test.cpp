// The import of an SVG drawing as rooms and walls: numbering, shapes, styles and failures.
#include "importing/svg_import.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plantora::importing {
namespace {

using drawing::Color;
using drawing::Element;
using drawing::Line;
using drawing::Point2;
using drawing::Polygon;
using drawing::Rect;

// The body is wrapped in an svg root, which defaults to 800 x 600. Callers swap the root
// attributes to test viewBox or bad sizes.
std::string svg(std::string_view body, std::string_view root = R"~(width="800" height="600")~") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(root) + ">" +
         std::string(body) + "</svg>";
}

struct Imported {
  std::expected<SvgImport, std::string> result;
  // elements() dereferences result, so a test calls it only after checking that the import
  // succeeded.
  const std::vector<Element>& elements() const { return result->elements; }
};

Element room(std::string id) {
  Element e;
  e.id = std::move(id);
  return e;
}

// A fresh SequenceUuidSource per call makes the first wall's id end in 1 in every test. The floor
// defaults to an empty ground floor, so room numbers start at 1.
Imported import(std::string_view text, const document::Floor& floor = {"ground", "Ground"}) {
  util::SequenceUuidSource uuids;
  return {import_svg_bytes(text, floor, uuids)};
}

TEST(SvgImport, OneRectangleBecomesRoomOne) {
  const auto r = import(svg(R"~(<rect x="10" y="20" width="100" height="50"/>)~"));
  ASSERT_TRUE(r.result) << r.result.error();
  ASSERT_EQ(r.elements().size(), 1u);
  const Element& e = r.elements()[0];
  EXPECT_EQ(e.id, "room_1");
  EXPECT_EQ(e.name, "Room 1");
  EXPECT_EQ(e.shape, drawing::Shape(Rect{10, 20, 100, 50}));
  EXPECT_EQ(e.layer_id, 0u);
  EXPECT_TRUE(e.visible);
  EXPECT_FALSE(e.locked);
  EXPECT_EQ(e.rotation, 0.0f);
  EXPECT_FALSE(e.group_id);
  // Default fill is black; without a stroke the room gets the default stroke.
  EXPECT_EQ(e.style.fill, (Color{0, 0, 0, 255}));
  EXPECT_EQ(e.style.stroke, (Color{74, 74, 122, 255}));
  EXPECT_EQ(e.style.stroke_width, 1.0f);
  EXPECT_EQ(r.result->viewbox_width, 800.0f);
  EXPECT_EQ(r.result->viewbox_height, 600.0f);
  EXPECT_EQ(r.result->status(), "Imported 1 elements from SVG");
}

// Nested translates add up: x 10 + 100 = 110 under one group and 10 + 100 + 100 = 210 under two.
// The comma and space separators both parse.
TEST(SvgImport, GroupTranslatesAccumulate) {
  const auto one = import(svg(R"~(<g transform="translate(100,0)">
      <rect x="10" y="20" width="100" height="50"/></g>)~"));
  const auto two = import(svg(R"~(<g transform="translate(100,0)"><g transform="translate(100 0)">
      <rect x="10" y="20" width="100" height="50"/></g></g>)~"));
  ASSERT_TRUE(one.result && two.result);
  EXPECT_EQ(std::get<Rect>(one.elements()[0].shape.kind).x, 110.0f);
  EXPECT_EQ(std::get<Rect>(two.elements()[0].shape.kind).x, 210.0f);
}

// Walls take their id from the uuid source rather than the room counter. A wall gets no fill; its
// stroke colour and width come straight from the attributes.
TEST(SvgImport, LineBecomesWallWithoutFill) {
  const auto r =
      import(svg(R"~(<line x1="1" y1="2" x2="30" y2="40" stroke="#ff0000" stroke-width="3"/>)~"));
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.elements().size(), 1u);
  const Element& e = r.elements()[0];
  EXPECT_EQ(e.id, "line_00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(e.name, "Wall");
  EXPECT_EQ(e.shape, drawing::Shape(Line{{1, 2}, {30, 40}}));
  EXPECT_FALSE(e.style.fill);
  EXPECT_EQ(e.style.stroke, (Color{255, 0, 0, 255}));
  EXPECT_EQ(e.style.stroke_width, 3.0f);
}

// Of the five inputs only three give elements. The open three-point polyline and the lone move
// give nothing, the closed triangle becomes room_1, and both two-point outlines become walls.
TEST(SvgImport, OutlinesByPointCountAndClosure) {
  const auto r = import(svg(R"~(
      <polyline points="0,0 10,0 10,10"/>
      <path d="M0 0 L10 0 L5 8 Z"/>
      <path d="M0 0 L10 0 Z"/>
      <path d="M5 5"/>
      <polyline points="0,0 50,50"/>)~"));
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.elements().size(), 3u);
  EXPECT_EQ(r.elements()[0].shape, drawing::Shape(Polygon{{{0, 0}, {10, 0}, {5, 8}}}));
  EXPECT_EQ(r.elements()[0].id, "room_1");
  // A closed outline of two points is a wall, like an open one.
  EXPECT_EQ(r.elements()[1].shape, drawing::Shape(Line{{0, 0}, {10, 0}}));
  EXPECT_EQ(r.elements()[2].shape, drawing::Shape(Line{{0, 0}, {50, 50}}));
}

TEST(SvgImport, RectangleTestTolerances) {
  struct Case {
    const char* d;
    bool rect;
  };
  const Case cases[] = {
      {"M0 0 L100 0 L100 50 L0 50 Z", true},
      {"M1.5 0 L100 1.5 L98.5 50 L0 48.5 Z", true},   // corners 1.5 off the box
      {"M2.5 0 L100 2.5 L97.5 50 L0 47.5 Z", false},  // 2.5 off
      {"M50 0 L100 50 L50 100 L0 50 Z", false},       // rotated square
      {"M0 0 L100 0 L100 50 L0 50 L0.5 0.5 Z", true}, // fifth point back near the first
      {"M0 0 L100 0 L100 50 L0 50 L0 1 Z", false},    // fifth point 1.0 away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const auto r = import(svg("<path d=\"" + std::string(c.d) + "\"/>"));
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.elements().size(), 1u);
    EXPECT_EQ(std::holds_alternative<Rect>(r.elements()[0].shape.kind), c.rect);
  }
  // The skewed corners snap to their bounding box, x 0..100 and y 0..50.
  const auto off = import(svg(R"~(<path d="M1.5 0 L100 1.5 L98.5 50 L0 48.5 Z"/>)~"));
  EXPECT_EQ(off.elements()[0].shape, drawing::Shape(Rect{0, 0, 100, 50}));
  // The fifth point stays in a polygon.
  const auto five = import(svg(R"~(<path d="M0 0 L100 0 L100 50 L0 50 L0 1 Z"/>)~"));
  EXPECT_EQ(std::get<Polygon>(five.elements()[0].shape.kind).points.size(), 5u);
}

// fill none and gradient fills both give the colour (30,30,58,200), while a gradient stroke gives
// the default stroke but keeps its width of 4. Opacity scales alpha by truncation: 0.5 x 255 gives
// 127 and 0.25 x 255 gives 63. An opacity of 2 leaves alpha at 255.
TEST(SvgImport, FillAndStrokeStyles) {
  const auto r = import(svg(R"~(
      <defs><linearGradient id="g"><stop offset="0" stop-color="red"/></linearGradient></defs>
      <rect width="10" height="10" fill="none"/>
      <rect width="10" height="10" fill="#336699" fill-opacity="0.5"/>
      <rect width="10" height="10" fill="url(#g)" stroke="url(#g)" stroke-width="4"/>
      <rect width="10" height="10" fill="rgba(10,20,30,0.5)" stroke="blue" stroke-opacity="2"/>
      <rect width="10" height="10" style="fill:red;stroke:lime;stroke-width:2.5;stroke-opacity:0.25"/>)~"));
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.elements().size(), 5u);
  const auto& e = r.elements();
  EXPECT_EQ(e[0].style.fill, (Color{30, 30, 58, 200}));
  EXPECT_EQ(e[1].style.fill, (Color{0x33, 0x66, 0x99, 127}));
  EXPECT_EQ(e[2].style.fill, (Color{30, 30, 58, 200}));
  EXPECT_EQ(e[2].style.stroke, (Color{74, 74, 122, 255}));
  EXPECT_EQ(e[2].style.stroke_width, 4.0f);
  EXPECT_EQ(e[3].style.fill, (Color{10, 20, 30, 127}));
  EXPECT_EQ(e[3].style.stroke, (Color{0, 0, 255, 255}));
  EXPECT_EQ(e[4].style.fill, (Color{255, 0, 0, 255}));
  EXPECT_EQ(e[4].style.stroke, (Color{0, 255, 0, 63}));
  EXPECT_EQ(e[4].style.stroke_width, 2.5f);
}

// The floor already holds room_7, so new rooms continue at 8. The wall between them takes no
// number, which gives 8, 9 and 10.
TEST(SvgImport, RoomNumbersFollowTheFloorAndSkipWalls) {
  document::Floor floor("ground", "Ground");
  floor.add_element(room("room_7"));
  const auto r = import(svg(R"~(<rect width="1" height="1"/><line x2="5"/>
      <rect width="2" height="2"/><rect width="3" height="3"/>)~"),
                        floor);
  ASSERT_TRUE(r.result);
  std::vector<std::string> ids;
  for (const Element& e : r.elements()) {
    ids.push_back(e.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"room_8", "line_00000000-0000-4000-8000-000000000001",
                                           "room_9", "room_10"}));
  EXPECT_EQ(r.elements()[3].name, "Room 10");
}

// The counter works on decimal digits, so 2^64 - 1 carries into 2^64 without wrapping, and 99
// grows a digit to 100.
TEST(SvgImport, NumberingGoesOnPastSixtyFourBits) {
  RoomCounter c("18446744073709551615");
  c.advance();
  EXPECT_EQ(c.digits(), "18446744073709551616");
  RoomCounter nine("99");
  nine.advance();
  EXPECT_EQ(nine.digits(), "100");
}

// The import is numbered against the floor it was given, so it yields room_2. Applying it then
// takes the viewBox size 320 x 240 over width and height and appends after the existing room.
TEST(SvgImport, ApplySetsViewBoxAndAppends) {
  document::Floor floor("ground", "Ground");
  floor.add_element(room("room_1"));
  auto r = import(svg(R"~(<rect width="5" height="5"/>)~", R"~(viewBox="0 0 320 240")~"), floor);
  ASSERT_TRUE(r.result);
  apply_svg_import(floor, std::move(*r.result));
  EXPECT_EQ(floor.viewbox_width, 320.0f);
  EXPECT_EQ(floor.viewbox_height, 240.0f);
  ASSERT_EQ(floor.elements.size(), 2u);
  EXPECT_EQ(floor.elements[1].id, "room_2");
}

// Text and images make no elements, yet the document size still sets the viewbox.
TEST(SvgImport, EmptyDrawingStillSetsTheViewBox) {
  const auto r = import(svg("<text>hello</text><image href=\"x.png\" width=\"5\" height=\"5\"/>"));
  ASSERT_TRUE(r.result);
  EXPECT_TRUE(r.elements().empty());
  EXPECT_EQ(r.result->viewbox_width, 800.0f);
  EXPECT_EQ(r.result->status(), "Imported 0 elements from SVG");
}

// XML errors carry pugixml's message and offset. A width that is negative, zero, infinite (1e999)
// or beyond float range (1e300) is rejected as an invalid size.
TEST(SvgImport, FailureTexts) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"", "Failed to parse SVG: No document element found at offset 0"},
      {"<svg><rect></svg>", "Failed to parse SVG: Start-end tags mismatch at offset 13"},
      {"<html/>", "Failed to parse SVG: the root element is not svg"},
      {svg("", R"~(width="-5" height="10")~"), "Failed to parse SVG: invalid document size"},
      {svg("", R"~(width="1e999" height="10")~"), "Failed to parse SVG: invalid document size"},
      {svg("", R"~(width="1e300" height="10")~"), "Failed to parse SVG: invalid document size"},
      {svg("", R"~(width="0" height="10")~"), "Failed to parse SVG: invalid document size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto r = import(c.bytes);
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error(), c.error);
  }
  // The status and the log wrap the same error text with different prefixes.
  EXPECT_EQ(svg_import_failure_status("Failed to parse SVG: x"),
            "Failed to import SVG: Failed to parse SVG: x");
  EXPECT_EQ(svg_import_failure_log("Failed to read file: y"),
            "SVG import error: Failed to read file: y");
}

// 1e39 exceeds float range, two scales of 1e300 overflow, and 1e400 parses as infinity, so each of
// these makes no element. None of them uses up a room number, which leaves the last rect as
// room_1.
TEST(SvgImport, NonFinitePointsGiveNoElement) {
  const auto r = import(svg(R"~(
      <rect width="1e39" height="10"/>
      <g transform="scale(1e300)"><g transform="scale(1e300)"><rect width="5" height="5"/></g></g>
      <path d="M0 0 L1e400 0 L5 5 Z"/>
      <rect width="5" height="5"/>)~"));
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.elements().size(), 1u);
  EXPECT_EQ(r.elements()[0].id, "room_1");
  // Finite corners whose distance overflows a float make a polygon, not an infinite rectangle.
  const auto wide = import(svg(R"~(<path d="M-3e38 0 L3e38 0 L3e38 10 L-3e38 10 Z"/>)~"));
  ASSERT_TRUE(wide.result);
  ASSERT_EQ(wide.elements().size(), 1u);
  EXPECT_EQ(std::get<Polygon>(wide.elements()[0].shape.kind).points.size(), 4u);
}

// Each process gets its own directory, named by pid, which is created before every test and
// removed after it.
class SvgImportFile : public ::testing::Test {
protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("svg_import_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// Read errors carry the system's error text, both for a missing path and for a directory.
TEST_F(SvgImportFile, ReadsFilesAndReportsReadErrors) {
  const auto path = dir / "plan.svg";
  std::ofstream(path) << svg(R"~(<rect width="5" height="5"/>)~");
  document::Floor floor("ground", "Ground");
  util::SequenceUuidSource uuids;
  const auto ok = import_svg_file(path, floor, uuids);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->elements.size(), 1u);

  const auto missing = import_svg_file(dir / "none.svg", floor, uuids);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Failed to read file: No such file or directory");
  const auto folder = import_svg_file(dir, floor, uuids);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Failed to read file: Is a directory");
}

TEST_F(SvgImportFile, RefusesFilesAbove256MiB) {
  const auto path = dir / "huge.svg";
  { std::ofstream(path) << svg(""); }
  // The file is extended to one byte past kMaxSvgImportBytes and must be refused by its size
  // alone.
  std::filesystem::resize_file(path, kMaxSvgImportBytes + 1); // sparse: no disk space used
  document::Floor floor("ground", "Ground");
  util::SequenceUuidSource uuids;
  const auto r = import_svg_file(path, floor, uuids);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to read file: file too large");
}

} // namespace
} // namespace plantora::importing
