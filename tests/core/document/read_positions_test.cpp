/*
 * Checks the messages and positions that parse_floors_json and FloorPlanConfig::from_json report.
 * The inputs cover wrongly typed values, text cut short, centres at the edges of the float range
 * and a negative zero where an unsigned interval is expected. Every input is a single line, so
 * each error's line is 1 and its column counts from the start of the text built here.
 */
#include "document/config.hpp"
#include "document/floors_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plantora::document {
namespace {

// One element on one floor, with the shape's JSON put in place.
std::string floor_with_shape(const std::string& shape) {
  // The text before the Line's start value is 80 characters long, so the value under test begins
  // at column 81.
  return R"([{"id":"g","name":"G","elements":[{"id":"e","name":"E","shape":)" + shape +
         R"(,"style":{"stroke_width":1},"layer_id":0,"visible":true,"locked":false}],)"
         R"("layers":[],"viewbox_width":1,"viewbox_height":1}])";
}

// A value of each JSON kind where a record is expected, and where reading stopped for each: after
// a scalar, before an opening bracket.
TEST(ReadPositions, WrongKindInPlaceOfARecord) {
  const struct {
    const char* start;
    json::Error error;
  } cases[] = {
      {"5", {"invalid type: integer `5`, expected struct Point2", 1, 81}},
      {"-5", {"invalid type: integer `-5`, expected struct Point2", 1, 82}},
      {"5.5", {"invalid type: floating point `5.5`, expected struct Point2", 1, 83}},
      {"\"s\"", {"invalid type: string \"s\", expected struct Point2", 1, 83}},
      {"true", {"invalid type: boolean `true`, expected struct Point2", 1, 84}},
      {"null", {"invalid type: null, expected struct Point2", 1, 84}},
      {"[]", {"invalid length 0, expected struct Point2 with 2 elements", 1, 82}},
      {"{}", {"missing field `x`", 1, 82}},
  };
  // The end point is always valid, so only the start value can cause the error.
  for (const auto& c : cases) {
    const auto read = parse_floors_json(
        floor_with_shape(std::string(R"({"Line":{"start":)") + c.start + R"(,"end":[1,2]}})"));
    ASSERT_FALSE(read.has_value()) << c.start;
    // Scalars report the column of their last character: "5" gives 81, "-5" gives 82 and "true"
    // gives 84.
    EXPECT_EQ(read.error(), c.error) << c.start;
  }
}

TEST(ReadPositions, EndOfTextInsideFloors) {
  const struct {
    const char* text;
    json::Error error;
  } cases[] = {
      {"[", {"EOF while parsing a list", 1, 1}},
      {"[{", {"EOF while parsing an object", 1, 2}},
      {"[{\"id\"", {"EOF while parsing an object", 1, 6}},
      {"[{\"id\":", {"EOF while parsing a value", 1, 7}},
      {"[{\"id\":\"g\"", {"EOF while parsing an object", 1, 10}},
      {"[],", {"trailing characters", 1, 3}},
  };
  for (const auto& c : cases) {
    // The column is where the text ran out: "[{\"id\"" is 6 characters long and reports column 6.
    // "[]," reports its extra comma at column 3.
    const auto read = parse_floors_json(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
}

// Centres round to the nearest 32-bit float; only those rounding to an infinity are refused.
TEST(ReadPositions, CentresAtTheEdgesOfTheFloatRange) {
  // Builds a configuration with one floor and one room whose centre texts are put in as given.
  const auto room = [](const std::string& x, const std::string& y) {
    return R"({"floors":[{"id":"a","name":"A","svg_path":"p","rooms":{"r":{"name":"n",)"
           R"("center_x":)" +
           x + R"(,"center_y":)" + y + "}}}]}";
  };
  // 1e-40 is below the smallest normal float and is kept as a nonzero value. 3.4028235677973366e38
  // rounds down to the largest finite float.
  const auto kept = FloorPlanConfig::from_json(room("1e-40", "3.4028235677973366e38"));
  ASSERT_TRUE(kept.has_value()) << kept.error().to_string();
  const RoomConfig& r = kept->floors[0].rooms.at("r");
  EXPECT_GT(r.center_x, 0.0f); // a subnormal, not flushed to zero
  EXPECT_EQ(r.center_y, std::numeric_limits<float>::max());

  // 3.40282357e38 rounds to infinity, so the whole configuration is refused.
  const auto refused = FloorPlanConfig::from_json(room("0", "3.40282357e38"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (json::Error{"number out of range", 1, 109}));
}

TEST(ReadPositions, NegativeZeroIsNoPollInterval) {
  // "-0" is read as a floating-point number, so the unsigned field rejects it rather than taking
  // it as 0. Column 20 is its final digit.
  const auto read = FloorPlanConfig::from_json(R"({"poll_interval": -0})");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().to_string(),
            "invalid type: floating point `-0.0`, expected u32 at line 1 column 20");
}

} // namespace
} // namespace plantora::document
