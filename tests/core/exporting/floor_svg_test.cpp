// The text of a floor's SVG picture, line by line.
#include "exporting/floor_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace plantora::exporting {
namespace {

using drawing::Color;
using drawing::Element;

// Also checks that the text is non-empty, ends with a newline and has no carriage return; getline
// then yields one entry per line with no empty final entry.
std::vector<std::string> lines_of(const std::string& text) {
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// A 200 by 120 rect at (100, 50) with a fill of alpha 200 and an opaque stroke, so the expected
// lines show both the eight-digit and the six-digit colour forms.
Element room(std::string id = "room_1") {
  Element e;
  e.id = std::move(id);
  e.shape = drawing::Rect{100, 50, 200, 120};
  e.style.fill = Color{30, 30, 58, 200};
  e.style.stroke = Color{74, 74, 122, 255};
  e.style.stroke_width = 2;
  return e;
}

// The one element line of a floor holding just `e`.
std::string line_of(const Element& e) {
  // Holds exactly one element, so a written element makes five lines: declaration, svg opening,
  // background, element and close.
  document::Floor floor("f", "F");
  floor.elements.push_back(e);
  const auto lines = lines_of(floor_to_svg(floor));
  // Any other line count returns a marker naming the count, so the comparison fails and shows it.
  return lines.size() == 5 ? lines[3] : "<" + std::to_string(lines.size()) + " lines>";
}

// A floor with no elements still gets the 800 by 500 view box and its dark background rect.
TEST(FloorSvg, EmptyFloorIsFourLines) {
  const document::Floor floor("ground", "Ground Floor");
  EXPECT_EQ(floor_to_svg(floor),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 500\">\n"
            "  <rect x=\"0\" y=\"0\" width=\"800\" height=\"500\" "
            "fill=\"#0a0a14\"/>\n"
            "</svg>\n");
}

// A stroke of alpha 255 is written with six digits, but alpha 0 keeps all eight. A polygon without
// fill is written as fill="none", and a line has no fill attribute. Numbers take their shortest
// form, so 1e20 is written out digit by digit, -0.0 as "-0", NaN as "NaN" and infinity as "inf". A
// path made only of Close still gives a line.
TEST(FloorSvg, ShapeLines) {
  Element rect = room();
  Element poly = room("p");
  poly.shape = drawing::Polygon{{{0, 0}, {10.5f, 0}, {-3, 0.1f}}};
  poly.style.fill.reset();
  Element line = room("l");
  line.shape = drawing::Line{{1, 2}, {3, 4}};
  Element path = room("q");
  path.shape = drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::LineTo{{10, 0}},
                              drawing::QuadTo{{1, 2}, {3, 4}},
                              drawing::CubicTo{{1, 2}, {3, 4}, {5, 6}}, drawing::Close{}}};
  Element close_only = room("z");
  close_only.shape = drawing::Path{{drawing::Close{}}};
  Element big = room("big");
  big.shape = drawing::Rect{1e20f, -0.0f, NAN, INFINITY};
  big.style.stroke = Color{0, 0, 0, 0};
  big.style.fill = Color{1, 2, 3, 254};

  const std::pair<Element, std::string> cases[] = {
      {rect, "  <rect id=\"room_1\" x=\"100\" y=\"50\" width=\"200\" height=\"120\" "
             "fill=\"#1e1e3ac8\" stroke=\"#4a4a7a\" stroke-width=\"2\"/>"},
      {poly, "  <polygon id=\"p\" points=\"0,0 10.5,0 -3,0.1\" fill=\"none\" stroke=\"#4a4a7a\" "
             "stroke-width=\"2\"/>"},
      {line, "  <line id=\"l\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#4a4a7a\" "
             "stroke-width=\"2\"/>"},
      {path, "  <path id=\"q\" d=\"M 0 0 L 10 0 Q 1 2 3 4 C 1 2 3 4 5 6 Z\" fill=\"#1e1e3ac8\" "
             "stroke=\"#4a4a7a\" stroke-width=\"2\"/>"},
      {close_only, "  <path id=\"z\" d=\"Z\" fill=\"#1e1e3ac8\" stroke=\"#4a4a7a\" "
                   "stroke-width=\"2\"/>"},
      {big, "  <rect id=\"big\" x=\"100000000000000000000\" y=\"-0\" width=\"NaN\" "
            "height=\"inf\" fill=\"#010203fe\" stroke=\"#00000000\" stroke-width=\"2\"/>"},
  };
  for (const auto& [e, expected] : cases) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(line_of(e), expected);
  }
}

// Only the four frame lines remain, so an empty polygon or path writes nothing.
TEST(FloorSvg, EmptyPolygonsAndPathsGiveNoLine) {
  document::Floor floor("f", "F");
  Element poly = room("p");
  poly.shape = drawing::Polygon{};
  Element path = room("q");
  path.shape = drawing::Path{};
  floor.elements = {poly, path};
  EXPECT_EQ(lines_of(floor_to_svg(floor)).size(), 4u);
}

TEST(FloorSvg, Rotation) {
  const std::pair<float, std::string> cases[] = {
      {0.001f, ""},
      {-0.001f, ""},
      {NAN, ""},
      {0.0011f, " transform=\"rotate(0.06 200.00 110.00)\""},
      {-std::numbers::pi_v<float> / 2, " transform=\"rotate(-90.00 200.00 110.00)\""},
  };
  for (const auto& [rotation, transform] : cases) {
    SCOPED_TRACE(rotation);
    Element e = room();
    e.rotation = rotation;
    EXPECT_EQ(line_of(e), "  <rect id=\"room_1\" x=\"100\" y=\"50\" width=\"200\" height=\"120\"" +
                              transform +
                              " fill=\"#1e1e3ac8\" stroke=\"#4a4a7a\" stroke-width=\"2\"/>");
  }
}

// Elements are written in the order their layers appear, so layer 1 comes before layer 0.
// Invisible elements, elements on a hidden layer and elements on a layer not in the list are
// skipped, which leaves 4 + 2 lines. A locked element is still written.
TEST(FloorSvg, LayersDecideWhatIsWrittenAndInWhichOrder) {
  document::Floor floor("f", "F");
  floor.layers = {{1, "One", true, false}, {0, "Zero", true, false}, {2, "Hidden", false, false}};
  Element a = room("a");
  Element b = room("b");
  b.layer_id = 1;
  b.locked = true;
  Element hidden = room("hidden");
  hidden.visible = false;
  Element on_hidden = room("on_hidden");
  on_hidden.layer_id = 2;
  Element orphan = room("orphan");
  orphan.layer_id = 7;
  floor.elements = {a, hidden, on_hidden, orphan, b};
  const auto lines = lines_of(floor_to_svg(floor));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[3].starts_with("  <rect id=\"b\""));
  EXPECT_TRUE(lines[4].starts_with("  <rect id=\"a\""));
}

// The quote, the ampersand and the less-than sign become entities, while > and the apostrophe
// stay. Control bytes, the NUL inside the five-byte id and the two disallowed three-byte sequences
// are each replaced by the expected three-byte sequence. A tab and the valid two-byte sequence
// pass through.
TEST(FloorSvg, IdsAreEscapedAndForbiddenCharactersReplaced) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\"b&c<d>e'f", "a&quot;b&amp;c&lt;d>e'f"},
      {std::string("x\x01y\0z", 5), "x\xEF\xBF\xBDy\xEF\xBF\xBDz"},
      {"t\tab", "t\tab"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"h\xC3\xA9", "h\xC3\xA9"},
  };
  for (const auto& [id, written] : cases) {
    SCOPED_TRACE(id);
    const std::string line = line_of(room(id));
    EXPECT_TRUE(line.starts_with("  <rect id=\"" + written + "\" x=")) << line;
  }
}

} // namespace
} // namespace plantora::exporting
