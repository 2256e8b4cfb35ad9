/*
 * Checks parse_floors_json and floors_to_json, which read and write the list of floors as JSON
 * text. Writing gives a pretty form with two-space indents, every key present, null for an absent
 * optional, and floats that always carry a decimal point. Reading accepts that form and more:
 * structs as objects or as positional arrays, integers for floats, absent optional fields, unknown
 * keys, and Close either as a bare string or as {"Close": null}. A failed read returns an error
 * whose to_string begins with a message, sometimes followed by a line and column. The refused-text
 * table pins those messages.
 */
#include "document/floors_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace plantora::document {
namespace {

using drawing::Color;
using drawing::Element;

// This is the exact output for one floor with one room, so any change in key order, spacing or
// float format makes the byte comparison below fail.
const char* const one_room_text = R"([
  {
    "id": "ground",
    "name": "Ground Floor",
    "elements": [
      {
        "id": "room_1",
        "name": "Room 1",
        "shape": {
          "Rect": {
            "x": 100.0,
            "y": 100.0,
            "width": 200.0,
            "height": 150.0
          }
        },
        "style": {
          "fill": {
            "r": 30,
            "g": 30,
            "b": 58,
            "a": 255
          },
          "stroke": null,
          "stroke_width": 2.0
        },
        "layer_id": 0,
        "visible": true,
        "locked": false,
        "rotation": 0.0,
        "group_id": null
      }
    ],
    "layers": [
      {
        "id": 0,
        "name": "Layer 0",
        "visible": true,
        "locked": false
      }
    ],
    "viewbox_width": 800.0,
    "viewbox_height": 500.0,
    "background_svg": null
  }
])";

// One floor holding `element`, in the compact form a test can vary.
std::string floor_with(const std::string& element) {
  // Compact floor: it has an empty layer list, integer viewbox sizes and no background_svg key, so
  // the reader must accept all three.
  return R"([{"id":"g","name":"G","elements":[)" + element +
         R"(],"layers":[],"viewbox_width":800,"viewbox_height":500}])";
}

// The tail goes just before the closing brace and must start with a comma. Rotation and group_id
// are left out, so their defaults are read.
std::string element_with(const std::string& shape, const std::string& style,
                         const std::string& tail = "") {
  return R"({"id":"e","name":"E","shape":)" + shape + R"(,"style":)" + style +
         R"(,"layer_id":0,"visible":true,"locked":false)" + tail + "}";
}

// These are the smallest valid shape and style, and each case varies only the other part.
const std::string rect = R"({"Rect":{"x":1,"y":2,"width":3,"height":4}})";
const std::string style = R"({"fill":null,"stroke":null,"stroke_width":1})";

// The streamed message is evaluated only when the check fails, so error() is read only when there
// is no value. A default Element is returned on any mismatch, so the caller's own checks then fail
// without a crash.
Element only_element(const std::string& text) {
  const auto floors = parse_floors_json(text);
  EXPECT_TRUE(floors.has_value()) << floors.error().to_string();
  if (!floors || floors->size() != 1 || (*floors)[0].elements.size() != 1)
    return {};
  return (*floors)[0].elements[0];
}

// Index 0 of the shape variant is Rect, the first kind the reader lists.
TEST(FloorsJson, OneRoomExampleReadsAndWritesBackExactly) {
  const auto floors = parse_floors_json(one_room_text);
  ASSERT_TRUE(floors.has_value()) << floors.error().to_string();
  ASSERT_EQ(floors->size(), 1u);
  const Floor& f = (*floors)[0];
  EXPECT_EQ(f.id, "ground");
  EXPECT_EQ(f.layers.size(), 1u);
  ASSERT_EQ(f.elements.size(), 1u);
  const Element& e = f.elements[0];
  EXPECT_EQ(e.shape.kind.index(), 0u);
  EXPECT_EQ(std::get<drawing::Rect>(e.shape.kind).height, 150.0f);
  EXPECT_EQ(e.style.fill, (Color{30, 30, 58, 255}));
  EXPECT_FALSE(e.style.stroke.has_value());
  EXPECT_FALSE(e.group_id.has_value());
  EXPECT_FALSE(f.background_svg.has_value());
  // Writing what was read must give back every byte, including the nulls.
  EXPECT_EQ(floors_to_json(*floors), one_room_text);
}

TEST(FloorsJson, EmptyFloorAndNoFloors) {
  // A new floor writes its one default layer, and its empty element list is written inline as
  // "[]".
  EXPECT_EQ(floors_to_json({Floor("a", "A")}), R"([
  {
    "id": "a",
    "name": "A",
    "elements": [],
    "layers": [
      {
        "id": 0,
        "name": "Layer 0",
        "visible": true,
        "locked": false
      }
    ],
    "viewbox_width": 800.0,
    "viewbox_height": 500.0,
    "background_svg": null
  }
])");
  // No floors is written as "[]" with no newline, and whitespace around the brackets is accepted
  // when reading.
  EXPECT_EQ(floors_to_json({}), "[]");
  EXPECT_TRUE(parse_floors_json(" [ ] ")->empty());
}

// Every shape, segment, optional and string form survives writing and reading.
TEST(FloorsJson, RoundTripOfEveryForm) {
  // Every value is chosen to stress one form. The id has quotes. The name has a tab, a backslash
  // and raw non-ASCII bytes. There are a tiny float and the largest float, the largest 64-bit
  // layer id, negative zero, a polygon with no points, and one path segment of each kind.
  Floor f;
  f.id = "upper \"1\"";
  f.name = "Tab\there \\ caf\xc3\xa9";
  f.viewbox_width = 1e-7f;
  f.viewbox_height = 3.4028235e38f;
  f.background_svg = "C:\\plans\\bg.svg";
  f.layers = {{0, "Layer 0", true, false}, {18446744073709551615u, "Top", false, true}};
  Element rect_element;
  rect_element.id = "room_1";
  rect_element.shape = drawing::Rect{-0.0f, 0.1f, 12.25f, 1e20f};
  rect_element.style = {Color{1, 2, 3, 4}, Color{255, 255, 255, 0}, 1.5f};
  rect_element.rotation = -0.785398f;
  rect_element.group_id = "group_a";
  Element polygon;
  polygon.shape = drawing::Polygon{{{0, 0}, {10, 0}, {5, 8}}};
  polygon.layer_id = 18446744073709551615u;
  polygon.visible = false;
  polygon.locked = true;
  Element empty_polygon;
  empty_polygon.shape = drawing::Polygon{};
  Element line;
  line.shape = drawing::Line{{0, 0}, {10, 20}};
  Element path;
  path.shape = drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::LineTo{{10, 0}},
                              drawing::QuadTo{{1, 2}, {3, 4}},
                              drawing::CubicTo{{1, 1}, {2, 2}, {3, 3}}, drawing::Close{}}};
  f.elements = {rect_element, polygon, empty_polygon, line, path};
  const Floor second("empty", "");

  // The second floor has an empty name and only the default layer.
  const std::string text = floors_to_json({f, second});
  const auto back = parse_floors_json(text);
  ASSERT_TRUE(back.has_value()) << back.error().to_string();
  ASSERT_EQ(back->size(), 2u);
  // Writing is stable across a read, and the floors read back compare equal to the originals.
  EXPECT_EQ(floors_to_json(*back), text);
  EXPECT_EQ(*back, (std::vector<Floor>{f, second}));
  const Floor& g = (*back)[0];
  EXPECT_EQ(g.id, f.id);
  EXPECT_EQ(g.name, f.name);
  EXPECT_EQ(g.layers, f.layers);
  EXPECT_EQ(g.background_svg, f.background_svg);
  EXPECT_EQ(g.viewbox_height, f.viewbox_height);
  const Element& r = g.elements[0];
  EXPECT_EQ(r.group_id, "group_a");
  EXPECT_EQ(r.rotation, -0.785398f);
  // -0.0f equals 0.0f under ==, so only signbit shows that the sign survived.
  EXPECT_TRUE(std::signbit(std::get<drawing::Rect>(r.shape.kind).x));
  EXPECT_EQ(std::get<drawing::Rect>(r.shape.kind),
            std::get<drawing::Rect>(rect_element.shape.kind));
  EXPECT_EQ(r.style.stroke, (Color{255, 255, 255, 0}));
  EXPECT_EQ(g.elements[1].layer_id, 18446744073709551615u);
  EXPECT_TRUE(g.elements[1].locked);
  EXPECT_EQ(std::get<drawing::Path>(g.elements[4].shape.kind).segments.size(), 5u);
  // Close is written as a bare string and an empty polygon as an empty list.
  EXPECT_NE(text.find("\"Close\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"points\": []"), std::string::npos);
}

// NaN and infinity are written as null, and the reader refuses null for f32, so such a floor
// cannot be read back from its own text.
TEST(FloorsJson, NonFiniteFloatsAreWrittenAsNull) {
  Floor f;
  Element e;
  e.rotation = std::numeric_limits<float>::quiet_NaN();
  f.elements = {e};
  f.viewbox_width = std::numeric_limits<float>::infinity();
  const std::string text = floors_to_json({f});
  EXPECT_NE(text.find("\"rotation\": null"), std::string::npos);
  EXPECT_NE(text.find("\"viewbox_width\": null"), std::string::npos);
  // Only the message field is compared, so this case does not depend on a position.
  EXPECT_EQ(parse_floors_json(text).error().message, "invalid type: null, expected f32");
}

TEST(FloorsJson, AcceptedForms) {
  // Array forms, defaults, integers for floats, Close as {"Close": null}, unknown keys skipped.
  Element e = only_element(floor_with(element_with(rect, R"({"stroke_width":2})")));
  EXPECT_EQ(e.rotation, 0.0f);
  EXPECT_FALSE(e.group_id.has_value());
  EXPECT_FALSE(e.style.fill.has_value());
  EXPECT_EQ(std::get<drawing::Rect>(e.shape.kind), (drawing::Rect{1, 2, 3, 4}));

  // A Line is read as an array of two points. Points may be arrays or objects with their keys in
  // any order. Style is read as a positional [fill, stroke, width] array, and the width 1e0 is
  // read as a float.
  e = only_element(floor_with(element_with(R"({"Line":[[3.0,4.0],{"y":6,"x":5}]})",
                                           R"([{"r":1,"g":2,"b":3,"a":4},null,1e0])",
                                           R"(,"rotation":1.5,"group_id":null)")));
  EXPECT_EQ(std::get<drawing::Line>(e.shape.kind), (drawing::Line{{3, 4}, {5, 6}}));
  EXPECT_EQ(e.style.fill, (Color{1, 2, 3, 4}));
  EXPECT_EQ(e.rotation, 1.5f);

  // Both forms of Close become the same segment.
  e = only_element(
      floor_with(element_with(R"({"Path":{"segments":[{"MoveTo":{"x":0.0,"y":0.0}},)"
                              R"({"LineTo":{"x":10.0,"y":0.0}},"Close",{"Close":null}]}})",
                              style)));
  const auto& segments = std::get<drawing::Path>(e.shape.kind).segments;
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(std::get<drawing::LineTo>(segments[1]).point, (drawing::Point2{10, 0}));
  EXPECT_TRUE(std::holds_alternative<drawing::Close>(segments[2]));
  EXPECT_TRUE(std::holds_alternative<drawing::Close>(segments[3]));

  // This is a whole element as a positional array of seven entries, with rotation and group_id
  // left off the end. The Polygon wraps its point list in a one-entry array.
  e = only_element(floor_with(R"(["e","E",{"Polygon":[[[1,2]]]},[null,null,0],7,true,false])"));
  EXPECT_EQ(std::get<drawing::Polygon>(e.shape.kind).points.size(), 1u);
  EXPECT_EQ(e.layer_id, 7u);

  // Unknown keys, with nested values, are skipped both inside the shape and on the element.
  e = only_element(floor_with(
      element_with(R"({"Rect":{"x":1,"y":2,"width":3,"height":4,"depth":{"a":[1,{"b":null}]}}})",
                   style, R"(,"version":"2","extra":[true,"x"])")));
  EXPECT_EQ(e.id, "e");

  // The array-form floor has six entries and no background_svg, which gives nullopt. The
  // object-form floor has an unknown key and a background path.
  const auto floors =
      parse_floors_json(R"([["g","G",[],[[0,"L",true,false]],800,500],{"unknown":1,)"
                        R"("id":"h","name":"H","elements":[],"layers":[],"viewbox_width":1,)"
                        R"("viewbox_height":2,"background_svg":"bg.png"}])");
  ASSERT_TRUE(floors.has_value()) << floors.error().to_string();
  EXPECT_FALSE((*floors)[0].background_svg.has_value());
  EXPECT_EQ((*floors)[1].background_svg, "bg.png");
}

// Each text must be refused with a message that begins as given. The layer_id -1 tail repeats a
// key element_with already wrote, so the duplicate is reported before the sign. [1,2,3] for a
// Point2 is reported as trailing characters, not as a wrong length.
TEST(FloorsJson, RefusedTexts) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"[{\"id\":\"g\"}]", "missing field `name` at line 1 column 11"},
      {R"([{"id":"g","name":"G","elements":[],"viewbox_width":1,"viewbox_height":1}])",
       "missing field `layers` at line 1 column 73"},
      {R"([["g","G",[],[],800]])",
       "invalid length 5, expected struct Floor with 7 elements at line 1 column 20"},
      {floor_with(element_with(rect, R"({"fill":null})")), "missing field `stroke_width`"},
      {floor_with(element_with(rect, style, R"(,"rotation":null)")),
       "invalid type: null, expected f32"},
      {floor_with(element_with(rect, R"({"fill":{"r":30,"g":30,"b":58},"stroke_width":1})")),
       "missing field `a`"},
      {floor_with(element_with(rect, R"({"fill":{"r":256,"g":0,"b":0,"a":0},"stroke_width":1})")),
       "invalid value: integer `256`, expected u8"},
      {floor_with(element_with(rect, R"({"fill":{"r":1.5,"g":0,"b":0,"a":0},"stroke_width":1})")),
       "invalid type: floating point `1.5`, expected u8"},
      {floor_with(element_with(rect, R"({"fill":{"r":-1,"g":0,"b":0,"a":0},"stroke_width":1})")),
       "invalid value: integer `-1`, expected u8"},
      {floor_with(element_with(rect, R"([null,null])")),
       "invalid length 2, expected struct Style with 3 elements"},
      {floor_with(element_with(rect, R"([1.0,null,1])")),
       "invalid type: floating point `1.0`, expected struct Color"},
      {floor_with(element_with(R"({"Line":{"start":[3.0],"end":[1,2]}})", style)),
       "invalid length 1, expected struct Point2 with 2 elements"},
      {floor_with(element_with(R"({"Line":{"start":[1,2,3],"end":[1,2]}})", style)),
       "trailing characters"},
      {floor_with(element_with(R"({"Line":{"start":5,"end":[1,2]}})", style)),
       "invalid type: integer `5`, expected struct Point2"},
      {floor_with(element_with(R"({"Polygon":[]})", style)),
       "invalid length 0, expected struct variant Shape::Polygon with 1 element"},
      {floor_with(element_with(R"({"Rect":{"x":1,"x":2}})", style)), "duplicate field `x`"},
      {floor_with(element_with(R"({"Rect":{"x":1,"y":2,"width":3,"height":4},"Line":{}})", style)),
       "invalid value: map, expected map with a single key"},
      {floor_with(element_with(R"("Rect")", style)),
       "invalid type: unit variant, expected struct variant Shape::Rect"},
      {floor_with(element_with(R"({"Circle":{"r":1}})", style)),
       "unknown variant `Circle`, expected one of `Rect`, `Polygon`, `Line`, `Path`"},
      {floor_with(element_with(R"({})", style)), "expected variant identifier"},
      {floor_with(element_with(R"(5)", style)), "invalid type: integer `5`, expected enum Shape"},
      {floor_with(element_with(R"({"Path":{"segments":["MoveTo"]}})", style)),
       "invalid type: unit variant, expected newtype variant PathSegment::MoveTo"},
      {floor_with(element_with(R"({"Path":{"segments":["CubicTo"]}})", style)),
       "invalid type: unit variant, expected struct variant PathSegment::CubicTo"},
      {floor_with(element_with(R"({"Path":{"segments":[{"Arc":1}]}})", style)),
       "unknown variant `Arc`, expected one of `MoveTo`, `LineTo`, `QuadTo`, `CubicTo`, `Close`"},
      {floor_with(element_with(R"({"Path":{"segments":[{"Close":1}]}})", style)),
       "invalid type: integer `1`, expected unit variant PathSegment::Close"},
      {floor_with(element_with(R"({"Path":{"segments":[{"QuadTo":{"end":[1,2]}}]}})", style)),
       "missing field `control`"},
      {floor_with(element_with(rect, style, R"(,"layer_id":-1)")), "duplicate field `layer_id`"},
      {floor_with(R"(["e","E",)" + rect + R"(,[null,null,1],-1,true,false])"),
       "invalid value: integer `-1`, expected u64"},
      {floor_with(R"(["e","E",)" + rect + R"(,[null,null,1],1.0,true,false])"),
       "invalid type: floating point `1.0`, expected u64"},
      {floor_with(R"(["e","E",)" + rect + R"(,[null,null,1],0,1,false])"),
       "invalid type: integer `1`, expected a boolean"},
      {floor_with(R"(["e",7])"), "invalid type: integer `7`, expected a string"},
      {floor_with(element_with(R"({"Rect":{"x":"1","y":2,"width":3,"height":4}})", style)),
       "invalid type: string \"1\", expected f32"},
      {floor_with(element_with(R"({"Rect":{"x":1e39,"y":2,"width":3,"height":4}})", style)),
       "number out of range"},
      {floor_with(element_with(R"({"Rect":{"x":1,"y":2,"width":3,"height":4}})", style, ",")),
       "trailing comma"},
  };
  for (const auto& c : cases) {
    const auto result = parse_floors_json(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    const std::string got = result.error().to_string();
    // Starts-with lets the cases that omit the position still match when line and column follow.
    EXPECT_TRUE(got.starts_with(c.message)) << c.text << "\n  got: " << got;
  }
}

// A float beyond the 32-bit range is refused where it stands, so no infinity enters a floor.
TEST(FloorsJson, FloatBeyondRangeIsRefusedAtItsPosition) {
  const auto result = parse_floors_json("[[\"g\",\"G\",[],[],\n  3.5e38,1]]");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (json::Error{"number out of range", 2, 8}));
  // The largest float of either sign is still accepted.
  const auto largest = parse_floors_json("[[\"g\",\"G\",[],[],3.4028235e38,-3.4028235e38]]");
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ((*largest)[0].viewbox_height, -std::numeric_limits<float>::max());
  // 1e-50 underflows to 0. -1e-400 is too small even for a double, yet it is read as negative zero
  // with its sign kept.
  const auto tiny = parse_floors_json("[[\"g\",\"G\",[],[],1e-50,-1e-400]]");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ((*tiny)[0].viewbox_width, 0.0f);
  EXPECT_TRUE(std::signbit((*tiny)[0].viewbox_height));
}

} // namespace
} // namespace plantora::document
