/*
 * Checks FloorPlanConfig's JSON text: the exact layout written by to_json_pretty, reading that
 * text back to an equal value through from_json, the forms from_json accepts, and the messages it
 * gives for refused text. read expects success but returns an empty config on failure, so a test
 * can still compare. with_rooms wraps a rooms value in one floor "a", so that room and sensor
 * cases need only their own part. Refusals are matched by message prefix, because some messages
 * carry a line and column and others are cut short in the table.
 */
#include "document/config.hpp"
#include "document/project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plantora::document {
namespace {

const char* const default_text = R"({
  "poll_interval": 30,
  "floors": [
    {
      "id": "ground",
      "name": "Ground Floor",
      "svg_path": "./floors/ground.svg",
      "rooms": {}
    }
  ]
})";

FloorPlanConfig default_config() {
  FloorPlanConfig c;
  c.floors.push_back({"ground", "Ground Floor", floor_svg_path("ground"), {}});
  return c;
}

FloorPlanConfig read(std::string_view text) {
  auto c = FloorPlanConfig::from_json(text);
  EXPECT_TRUE(c.has_value()) << text << "\n  " << c.error().to_string();
  // On failure the error is already reported above; the empty config lets the comparisons that
  // follow fail without a crash.
  return c.value_or(FloorPlanConfig{});
}

// One floor "a" with the given rooms object.
std::string with_rooms(const std::string& rooms) {
  // The floor has no rooms field of its own, so the given text is the whole rooms value, invalid
  // ones included.
  return R"({"floors":[{"id":"a","name":"A","svg_path":"p","rooms":)" + rooms + "}]}";
}

TEST(ConfigJson, DefaultProjectTextExactly) {
  EXPECT_EQ(floor_svg_path("ground"), "./floors/ground.svg");
  EXPECT_EQ(default_config().to_json_pretty().value(), default_text);
  EXPECT_EQ(read(default_text), default_config());
  // The default project must write exactly this text, byte for byte.
  EXPECT_EQ(Project::make_default().get_config_json(), default_text);
}

TEST(ConfigJson, FullConfigurationLayoutAndRoundTrip) {
  FloorPlanConfig c;
  // The largest u32; one more is refused in RefusedTexts.
  c.poll_interval = 4294967295u;
  // The name holds a quote, a tab, a backslash and non-ASCII bytes: the first three are escaped in
  // the output and the non-ASCII bytes are written unchanged. A center_y of -0.0 checks that the
  // sign survives.
  RoomConfig kitchen{"Kitchen \"K\"\t\\ caf\xc3\xa9", 50.0f, -0.0f, {}};
  kitchen.sensors["temperature"] = {"", "C", {}, "sensor.kitchen"};
  // Headers are given out of order and written sorted ("Accept" before "X-Key"), and the sensors
  // likewise ("power" before "temperature").
  kitchen.sensors["power"] = {"http://10.0.0.5/p", "W", {{"X-Key", "k"}, {"Accept", "json"}}, {}};
  c.floors.push_back(
      {"g", "G", "./floors/g.svg", {{"room_1", kitchen}, {"room_2", {"B", 0.1f, 1e-7f, {}}}}});
  // An empty svg_path is kept as "", not left out.
  c.floors.push_back({"e", "E", "", {}});
  // home_assistant comes last and only when set; the quote in the token is escaped.
  c.home_assistant = HomeAssistantConfig{"http://ha.local:8123", "tok\"en"};
  const std::string text = c.to_json_pretty().value();
  EXPECT_EQ(text, R"({
  "poll_interval": 4294967295,
  "floors": [
    {
      "id": "g",
      "name": "G",
      "svg_path": "./floors/g.svg",
      "rooms": {
        "room_1": {
          "name": "Kitchen \"K\"\t\\ caf)"
                  "\xc3\xa9"
                  R"(",
          "center_x": 50.0,
          "center_y": -0.0,
          "sensors": {
            "power": {
              "url": "http://10.0.0.5/p",
              "unit": "W",
              "headers": {
                "Accept": "json",
                "X-Key": "k"
              }
            },
            "temperature": {
              "url": "",
              "unit": "C",
              "headers": {},
              "entity_id": "sensor.kitchen"
            }
          }
        },
        "room_2": {
          "name": "B",
          "center_x": 0.1,
          "center_y": 1e-7,
          "sensors": {}
        }
      }
    },
    {
      "id": "e",
      "name": "E",
      "svg_path": "",
      "rooms": {}
    }
  ],
  "home_assistant": {
    "url": "http://ha.local:8123",
    "token": "tok\"en"
  }
})");
  const FloorPlanConfig back = read(text);
  EXPECT_EQ(back, c);
  // Equality treats -0.0 as 0.0, so the sign is checked on its own.
  EXPECT_TRUE(std::signbit(back.floors[0].rooms.at("room_1").center_y));
}

TEST(ConfigJson, DefaultsAndAcceptedForms) {
  // Each of these texts reads as the default: an empty object, an empty array, a positional array
  // holding only poll_interval, padded whitespace, an explicit null home_assistant, or an unknown
  // "version" field, which is ignored.
  for (const char* text : {"{}", "[]", "[30]", " \n{ } \t", R"({"home_assistant":null})",
                           R"({"version":3,"poll_interval":30,"floors":[]})"}) {
    const FloorPlanConfig c = read(text);
    EXPECT_EQ(c, FloorPlanConfig{}) << text;
    // The default writes no home_assistant key at all.
    EXPECT_EQ(c.to_json_pretty().value(), "{\n  \"poll_interval\": 30,\n  \"floors\": []\n}");
  }
  EXPECT_EQ(read(R"({"poll_interval":0})").poll_interval, 0u);

  // A floor object may leave out rooms.
  FloorPlanConfig c = read(R"({"floors":[{"id":"a","name":"A","svg_path":"p"}]})");
  ASSERT_EQ(c.floors.size(), 1u);
  EXPECT_TRUE(c.floors[0].rooms.empty());

  // Room "r" appears twice and the later one wins. The unknown "color" field is dropped, and a
  // sensor given only a unit gets an empty url, no headers and no entity_id.
  c = read(with_rooms(R"({"r":{"name":"old","center_x":1,"center_y":1},)"
                      R"("r":{"name":"R","center_x":50,"center_y":123456790,"color":"red",)"
                      R"("sensors":{"t":{"unit":"C"}}}})"));
  const RoomConfig& room = c.floors[0].rooms.at("r");
  EXPECT_EQ(room.name, "R");
  EXPECT_EQ(room.center_x, 50.0f);
  EXPECT_EQ(room.sensors.at("t"), (SensorConfig{"", "C", {}, {}}));
  const std::string written = c.to_json_pretty().value();
  EXPECT_NE(written.find("\"center_x\": 50.0,"), std::string::npos);
  // The float nearest 123456790 is 123456792, yet the text keeps 123456790.0: the writer picks
  // digits that read back to the same float, and adds ".0" to whole numbers.
  EXPECT_NE(written.find("\"center_y\": 123456790.0,"), std::string::npos);
  // url and headers are always written, even empty; entity_id is left out when absent.
  EXPECT_NE(written.find("\"url\": \"\",\n"), std::string::npos);
  EXPECT_NE(written.find("\"headers\": {}\n"), std::string::npos);
  EXPECT_EQ(written.find("entity_id"), std::string::npos);
  EXPECT_EQ(written.find("color"), std::string::npos);

  // The positional form gives each struct as an array in field order. Header "h" is repeated, and
  // the later value "2" is kept.
  c = read(R"([5,[["a","A","p",{"r":["R",1,2,{"s":["u","C",{"h":"1","h":"2"},"e.x"]}]}]],)"
           R"(["http://h","t"]])");
  EXPECT_EQ(c.poll_interval, 5u);
  EXPECT_EQ(c.floors[0].rooms.at("r").sensors.at("s"),
            (SensorConfig{"u", "C", {{"h", "2"}}, "e.x"}));
  EXPECT_EQ(c.home_assistant, (HomeAssistantConfig{"http://h", "t"}));
  // In array form, a three-element floor leaves rooms empty.
  EXPECT_EQ(read(R"({"floors":[["a","A","p"]]})").floors[0].rooms.size(), 0u);
}

// The table covers numbers given as floats, numbers one past u32, numbers beyond u64 (read as
// floating point), numbers beyond double and f32 range (1e400, 1e39), wrong types, repeated
// fields, missing required fields, and arrays of the wrong length: two elements are too few, and a
// fifth element is reported as trailing characters.
TEST(ConfigJson, RefusedTexts) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  ", "EOF while parsing a value at line 1 column 2"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"\"abc\"",
       "invalid type: string \"abc\", expected struct FloorPlanConfig at line 1 column 5"},
      {"null", "invalid type: null, expected struct FloorPlanConfig at line 1 column 4"},
      {R"({"poll_interval": 30.0})",
       "invalid type: floating point `30.0`, expected u32 at line 1 column 22"},
      {R"({"poll_interval": 4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
      {R"({"poll_interval": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"poll_interval": 1e20})",
       "invalid type: floating point `100000000000000000000.0`, expected u32"},
      {R"({"poll_interval": 18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u32"},
      {R"({"poll_interval": 1e400})", "number out of range"},
      {R"({"poll_interval": "30"})", "invalid type: string \"30\", expected u32"},
      {R"({"poll_interval": 1, "poll_interval": 2})", "duplicate field `poll_interval`"},
      {R"({"floors": {}})", "invalid type: map, expected a sequence at line 1 column 11"},
      {R"({"floors": [5]})", "invalid type: integer `5`, expected struct FloorConfig"},
      {R"({"floors":[{"id":"a","name":"A"}]})", "missing field `svg_path` at line 1 column 32"},
      {R"({"floors":[["a","A"]]})",
       "invalid length 2, expected struct FloorConfig with 4 elements at line 1 column 20"},
      {R"({"floors":[["a","A","p",{},1]]})", "trailing characters at line 1 column 28"},
      {with_rooms("[]"), "invalid type: sequence, expected a map"},
      {with_rooms("null"), "invalid type: null, expected a map"},
      {with_rooms(R"({"r":{"name":"a","name":"b"}})"), "duplicate field `name`"},
      {with_rooms(R"({"r":{"name":"a","center_x":1}})"), "missing field `center_y`"},
      {with_rooms(R"({"r":["R",1]})"),
       "invalid length 2, expected struct RoomConfig with 4 elements"},
      {with_rooms(R"({"r":{"name":"a","center_x":null,"center_y":1}})"),
       "invalid type: null, expected f32"},
      {with_rooms(R"({"r":{"name":"a","center_x":true,"center_y":1}})"),
       "invalid type: boolean `true`, expected f32"},
      {with_rooms(R"({"r":{"name":"a","center_x":1e39,"center_y":1}})"),
       "number out of range at line 1 column 87"},
      {with_rooms(R"({"r":{"name":"a","center_x":1e400,"center_y":1}})"), "number out of range"},
      {with_rooms(R"({"r":{"name":"a","center_x":1,"center_y":1,"sensors":{"s":{}}}})"),
       "missing field `unit`"},
      {with_rooms(R"({"r":{"name":"a","center_x":1,"center_y":1,"sensors":{"s":[]}}})"),
       "invalid length 1, expected struct SensorConfig with 4 elements"},
      {with_rooms(R"({"r":{"name":"a","center_x":1,"center_y":1,"sensors":{"s":)"
                  R"({"unit":"C","headers":{"a":1}}}}})"),
       "invalid type: integer `1`, expected a string"},
      {with_rooms(R"({"r":{"name":"a","center_x":1,"center_y":1,"sensors":{"s":)"
                  R"({"unit":"C","entity_id":false}}}})"),
       "invalid type: boolean `false`, expected a string"},
      {R"({"home_assistant":{"url":"u"}})", "missing field `token`"},
      {R"({"home_assistant":["u"]})",
       "invalid length 1, expected struct HomeAssistantConfig with 2 elements"},
      {R"({"home_assistant":"u"})",
       "invalid type: string \"u\", expected struct HomeAssistantConfig"},
      {"{\n  \"floors\": [\n    {\"id\": \"a\",}\n  ]\n}", "trailing comma at line 3 column 16"},
  };
  for (const auto& c : cases) {
    const auto result = FloorPlanConfig::from_json(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    const std::string got = result.error().to_string();
    // Prefix match, since the full message may add a position that the table leaves out.
    EXPECT_TRUE(got.starts_with(c.message)) << c.text << "\n  got: " << got;
  }
}

// The configuration panel's text is applied by id, so it names each floor once; a project file
// may repeat one (the floors get ids of their own when it is opened).
TEST(ConfigJson, RepeatedFloorIdsAreRefusedOnlyWhenAsked) {
  const std::string text = "{\"floors\": [\n"
                           R"(  {"id": "a", "name": "A", "svg_path": "p"},)"
                           "\n"
                           R"(  {"id": "b", "name": "B", "svg_path": "p"},)"
                           "\n"
                           R"(  {"id": "a", "name": "C", "svg_path": "p"})"
                           "\n]}";
  // Without a flag, repeated ids are read as they stand.
  const auto accepted = FloorPlanConfig::from_json(text);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->floors.size(), 3u);
  const auto refused = FloorPlanConfig::from_json(text, RepeatedFloorIds::Refused);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().to_string(),
            R"(floor id "a" is used by an earlier floor at line 4 column 43)");
  // Refused still accepts distinct ids, even when object and array forms are mixed.
  EXPECT_TRUE(FloorPlanConfig::from_json(R"({"floors": [{"id": "a", "name": "A", "svg_path": ""},)"
                                         R"( ["b", "B", "", {}]]})",
                                         RepeatedFloorIds::Refused)
                  .has_value());
}

} // namespace
} // namespace plantora::document
