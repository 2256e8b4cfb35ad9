/*
 * Table tests for parse_sensor_response, which turns a body into a value or an error, plus the
 * unit to show, in both Home Assistant mode and URL mode. They also check parse_sensor_number's
 * handling of infinities, underflow and malformed text, and a deeply nested body.
 */
#include "preview/sensor_number.hpp"
#include "preview/sensor_response.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace plantora::preview {
namespace {

struct Case {
  const char* body;
  const char* key;
  const char* unit;
  bool ha;
  std::optional<double> value;
  const char* error; // nullptr when a value is expected
  // The configured unit when one is given, else the state's unit_of_measurement, else empty.
  const char* shown_unit;
};

TEST(SensorResponse, Bodies) {
  // Points to note: only the exact lowercase unavailable and unknown become errors of their own; a
  // non-numeric state falls back to a numeric value member; a state with a leading space fails; a
  // duplicate member takes its last value; nested objects are not searched; a bare number may have
  // whitespace around it but no text, quotes, hex or thousands separator.
  const Case cases[] = {
      // Home Assistant state objects
      {R"({"state":"21.5","attributes":{"unit_of_measurement":"°C"}})", "temperature", "", true,
       21.5, nullptr, "°C"},
      {R"({"state":"21.5","attributes":{"unit_of_measurement":"°C"}})", "temperature", "C", true,
       21.5, nullptr, "C"},
      {R"({"state":"21.5"})", "temperature", "", true, 21.5, nullptr, ""},
      {R"({"state":"unavailable"})", "t", "C", true, std::nullopt, "unavailable", "C"},
      {R"({"state":"unknown"})", "t", "C", true, std::nullopt, "unknown", "C"},
      {R"({"state":"Unknown"})", "t", "C", true, std::nullopt, "Invalid format", "C"},
      {R"({"state":"on"})", "t", "", true, std::nullopt, "Invalid format", ""},
      {R"({"state":"on","value":3})", "t", "", true, 3.0, nullptr, ""},
      {R"({"state":" 21"})", "t", "", true, std::nullopt, "Invalid format", ""},
      // URL mode: a string state is not read
      {R"({"state":"21.5"})", "temperature", "C", false, std::nullopt, "Invalid format", "C"},
      {R"({"state":21.5})", "temperature", "C", false, 21.5, nullptr, "C"},
      // plain objects: value, state, sensor key, then first numeric member by name
      {R"({"temp":20,"humidity":40})", "humidity", "%", false, 40.0, nullptr, "%"},
      {R"({"temp":20,"humidity":40})", "co2", "ppm", false, 40.0, nullptr, "ppm"},
      {R"({"b":3,"a":"x","c":4})", "k", "", false, 3.0, nullptr, ""},
      {R"({"value":"21.5"})", "k", "", false, std::nullopt, "Invalid format", ""},
      {R"({"value":1,"value":2})", "k", "", false, 2.0, nullptr, ""},
      {R"({"a":true,"b":null})", "k", "", false, std::nullopt, "Invalid format", ""},
      {R"({"t":{"value":4}})", "k", "", false, std::nullopt, "Invalid format", ""},
      // bare numbers and text
      {" 21.5 \n", "k", "W", false, 21.5, nullptr, "W"},
      {"21.5 C", "k", "", false, std::nullopt, "Invalid format", ""},
      {R"("21.5")", "k", "", false, std::nullopt, "Invalid format", ""},
      {"1e3", "k", "", false, 1000.0, nullptr, ""},
      {"+5", "k", "", false, 5.0, nullptr, ""},
      {".5", "k", "", false, 0.5, nullptr, ""},
      {"5.", "k", "", false, 5.0, nullptr, ""},
      {"\xC2\xA0"
       "7\xE2\x80\x83",
       "k", "", false, 7.0, nullptr, ""},
      {"-Infinity", "k", "", false, -INFINITY, nullptr, ""},
      {"0x10", "k", "", false, std::nullopt, "Invalid format", ""},
      {"1,000", "k", "", false, std::nullopt, "Invalid format", ""},
      {"", "k", "", false, std::nullopt, "Invalid format", ""},
      {"[1,2]", "k", "", false, std::nullopt, "Invalid format", ""},
      {"true", "k", "", false, std::nullopt, "Invalid format", ""},
      {"{\"a\":", "k", "", false, std::nullopt, "Invalid format", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const SensorValue v = parse_sensor_response(c.body, c.key, c.unit, c.ha);
    // The unit is checked on failures too, since the configured unit survives them.
    EXPECT_EQ(v.unit, c.shown_unit);
    if (c.error) {
      EXPECT_FALSE(v.value.has_value());
      EXPECT_EQ(v.error, std::optional<std::string>(c.error));
    } else {
      ASSERT_TRUE(v.value.has_value());
      EXPECT_FALSE(v.error.has_value());
      // Exact equality also holds for -INFINITY; NaN cannot be compared this way and is tested
      // separately.
      EXPECT_EQ(*v.value, *c.value);
    }
  }
}

TEST(SensorResponse, NanAndRangeEdges) {
  // NaN is accepted both as a bare body and as a Home Assistant state.
  EXPECT_TRUE(std::isnan(*parse_sensor_response("nan", "k", "", false).value));
  EXPECT_TRUE(std::isnan(*parse_sensor_response(R"({"state":"NaN"})", "k", "", true).value));
  // Exponents out of range saturate to infinity or to zero instead of failing.
  EXPECT_EQ(parse_sensor_number("1e400"), INFINITY);
  EXPECT_EQ(parse_sensor_number("-1e400"), -INFINITY);
  EXPECT_EQ(parse_sensor_number("1e-400"), 0.0);
  EXPECT_EQ(parse_sensor_number("0.000e999"), 0.0);
  // A NaN with a payload, a bare exponent, a lone point and a doubled sign are all rejected.
  EXPECT_FALSE(parse_sensor_number("nan(1)"));
  EXPECT_FALSE(parse_sensor_number("1e"));
  EXPECT_FALSE(parse_sensor_number("."));
  EXPECT_FALSE(parse_sensor_number("--1"));
  // Unlike the response parser, parse_sensor_number trims nothing, so a trailing space fails.
  EXPECT_FALSE(parse_sensor_number("1 "));
}

TEST(SensorResponse, DeepJsonIsTextNotACrash) {
  // A hundred thousand opening brackets: the body ends as Invalid format rather than exhausting
  // the stack.
  const std::string deep(100000, '[');
  EXPECT_EQ(parse_sensor_response(deep, "k", "", false).error,
            std::optional<std::string>("Invalid format"));
}

} // namespace
} // namespace plantora::preview
