/*
 * Checks fetch_sensor and fetch_all_sensors against TableClient, a fake HttpClient that answers
 * from a URL table and records each request. fetch_sensor is driven both through Home Assistant
 * entity ids and through plain URLs, and each of its failure texts is matched. fetch_all_sensors
 * is checked for the error list it writes and for how it files readings by floor id, then room
 * key, then sensor key.
 */
#include "preview/fetch_run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace plantora::preview {
namespace {

// Answers each URL from a table and remembers what was asked.
class TableClient final : public HttpClient {
public:
  // Maps a URL to its canned result; a URL missing here fails as a refused connection.
  std::map<std::string, std::expected<HttpResponse, HttpError>> answers;
  std::vector<HttpRequest> asked;

  // Records the request before the lookup, so tests can count requests even to URLs with no
  // answer; an unknown URL gives ConnectFailed, which fetch_sensor reports as "Connection failed".
  std::expected<HttpResponse, HttpError> get(const HttpRequest& request) override {
    asked.push_back(request);
    const auto it = answers.find(request.url);
    if (it == answers.end())
      return std::unexpected(HttpError{HttpFailure::ConnectFailed, "refused"});
    return it->second;
  }
};

// A 200 answer with a JSON type by default; the last field is the read error, empty here.
HttpResponse ok(std::string body, std::string type = "application/json") {
  return HttpResponse{200, std::move(body), std::move(type), std::nullopt};
}

document::SensorConfig url_sensor(std::string url, std::string unit = "") {
  document::SensorConfig s;
  s.url = std::move(url);
  s.unit = std::move(unit);
  return s;
}

TEST(FetchSensor, RequestsAndStatuses) {
  TableClient client;
  // The doubled trailing slash must collapse to one before /api/states/, and the space in the
  // entity id is sent as %20, as the answered URL shows.
  const document::HomeAssistantConfig ha{"http://ha:8123//", "tok"};
  document::SensorConfig entity;
  entity.entity_id = "sensor.kitchen temp";
  entity.headers = {{"X-Extra", "1"}, {"Authorization", "Other"}};
  client.answers["http://ha:8123/api/states/sensor.kitchen%20temp"] =
      ok(R"({"state":"19","attributes":{"unit_of_measurement":"C"}})");
  const SensorValue v = fetch_sensor(client, "temperature", entity, ha);
  // No unit is configured, so the unit_of_measurement from the state, C, is the one shown.
  EXPECT_EQ(v, SensorValue::reading(19.0, "C"));
  ASSERT_EQ(client.asked.size(), 1u);
  // The bearer token from the HA config comes first; the configured headers follow, ordered by
  // name, and their own Authorization does not replace the token.
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Authorization", "Bearer tok"}, {"Authorization", "Other"}, {"X-Extra", "1"}};
  EXPECT_EQ(client.asked[0].headers, headers);

  struct Case {
    std::expected<HttpResponse, HttpError> answer;
    const char* error;
  };
  // Each answer maps to one error text: 401 gets a token hint, 404 takes the JSON message without
  // its final period, other statuses read HTTP and the code, a read error on a 200 gets a Read:
  // prefix, and transport failures map by kind, with Other passing its message through.
  const Case cases[] = {
      {HttpResponse{401, "401: Unauthorized", "text/plain", std::nullopt},
       "Unauthorized (check token)"},
      {HttpResponse{404, R"({"message": "Entity not found."})", "", std::nullopt},
       "Entity not found"},
      {HttpResponse{503, "", "", std::nullopt}, "HTTP 503"},
      {HttpResponse{200, "", "", "response body too large"}, "Read: response body too large"},
      {std::unexpected(HttpError{HttpFailure::Timeout, "x"}), "Timeout"},
      {std::unexpected(HttpError{HttpFailure::ConnectFailed, "x"}), "Connection failed"},
      {std::unexpected(HttpError{HttpFailure::Other, "URL using bad/illegal format"}),
       "URL using bad/illegal format"},
  };
  for (const Case& c : cases) {
    client.answers["http://s/"] = c.answer;
    const SensorValue r = fetch_sensor(client, "k", url_sensor("http://s/", "W"), std::nullopt);
    // The configured unit W is kept on a failure as well.
    EXPECT_EQ(r, SensorValue::failure(c.error, "W")) << c.error;
  }
}

TEST(FetchSensor, RefusedWithoutRequest) {
  TableClient client;
  document::SensorConfig entity;
  entity.entity_id = "sensor.x";
  // With both entity_id and url set, the entity id wins: an empty token or no HA config refuses
  // the sensor rather than falling back to the URL.
  entity.url = "http://s/";
  EXPECT_EQ(fetch_sensor(client, "k", entity, document::HomeAssistantConfig{"http://ha", ""}).error,
            "HA not configured");
  EXPECT_EQ(fetch_sensor(client, "k", entity, std::nullopt).error, "HA not configured");
  EXPECT_EQ(fetch_sensor(client, "k", url_sensor(""), std::nullopt).error, "No URL or entity_id");
  document::SensorConfig split = url_sensor("http://s/");
  // A header value holding CR LF is rejected before any request is made.
  split.headers = {{"X", "a\r\nHost: evil"}};
  EXPECT_EQ(fetch_sensor(client, "k", split, std::nullopt).error, "Invalid header");
  // All four refusals happen before the client is asked anything.
  EXPECT_TRUE(client.asked.empty());
}

TEST(FetchAllSensors, ErrorListAndRooms) {
  TableClient client;
  document::FloorPlanConfig config;
  document::FloorConfig floor;
  floor.id = "ground";
  document::RoomConfig room;
  room.name = "Hall";
  // Sensors s0 to s9; only those with i divisible by 3 (s0, s3, s6, s9) get an answer, so the
  // other six fail to connect.
  for (int i = 0; i < 10; ++i) {
    const std::string key = "s" + std::to_string(i);
    room.sensors[key] = url_sensor("http://s/" + key);
    if (i % 3 == 0)
      client.answers["http://s/" + key] = ok(std::to_string(i));
  }
  floor.rooms["room_1"] = room;
  // A room with no sensors still gets an entry of its own, left empty.
  floor.rooms["room_2"] = document::RoomConfig{"Empty", 0, 0, {}};
  config.floors.push_back(floor);

  SensorValues values;
  // A reading left from an earlier run, which the fetch must not keep.
  values.floors["ground"]["room_1"]["old"] = SensorValue::reading(1, "");
  FetchErrors errors;
  fetch_all_sensors(config, client, values, errors);

  // The summary line comes first, then failures as room name/sensor key in key order; six failed,
  // but only five are listed, with s8 left out.
  const std::vector<std::string> expected = {
      "Fetched 4/10 sensors (6 failed)", "Hall/s1: Connection failed",
      "Hall/s2: Connection failed",      "Hall/s4: Connection failed",
      "Hall/s5: Connection failed",      "Hall/s7: Connection failed"};
  EXPECT_EQ(errors.lines, expected);
  FloorReadings& ground = values.floors["ground"];
  ASSERT_EQ(ground.size(), 2u);
  EXPECT_EQ(ground["room_1"].size(), 10u); // replaced whole: "old" is gone
  // The body 9 parses as a plain number with the sensor's empty unit.
  EXPECT_EQ(ground["room_1"]["s9"], SensorValue::reading(9, ""));
  EXPECT_TRUE(ground["room_2"].empty());

  // No failure: no summary.
  FetchErrors clean;
  // A single sensor that is answered: with nothing failed the list stays empty, without even the
  // summary.
  document::FloorPlanConfig one;
  one.floors.push_back(document::FloorConfig{
      "f", "F", "", {{"r", {"R", 0, 0, {{"t", url_sensor("http://s/s0")}}}}}});
  fetch_all_sensors(one, client, values, clean);
  EXPECT_TRUE(clean.lines.empty());
}

// Every floor numbers its rooms from room_1: the rooms of two floors with one key stay apart.
TEST(FetchAllSensors, RoomsOfTwoFloorsWithOneKeyKeepTheirOwnReadings) {
  TableClient client;
  client.answers["http://s/pressure"] = ok("1013.2");
  client.answers["http://s/temperature"] = ok("21.5");
  document::FloorPlanConfig config;
  config.floors.push_back(document::FloorConfig{
      "ground",
      "Ground",
      "",
      {{"room_1", {"Hall", 0, 0, {{"pressure", url_sensor("http://s/pressure")}}}}}});
  config.floors.push_back(document::FloorConfig{
      "floor_2",
      "Floor 2",
      "",
      {{"room_1", {"Attic", 0, 0, {{"temperature", url_sensor("http://s/temperature")}}}}}});
  SensorValues values;
  FetchErrors errors;
  fetch_all_sensors(config, client, values, errors);
  EXPECT_TRUE(errors.lines.empty());
  // Each floor's readings are looked up by its own id, so room_1 holds only that floor's sensor;
  // an unknown floor id gives an empty set.
  EXPECT_EQ(values.of_floor("ground"),
            (FloorReadings{{"room_1", {{"pressure", SensorValue::reading(1013.2, "")}}}}));
  EXPECT_EQ(values.of_floor("floor_2"),
            (FloorReadings{{"room_1", {{"temperature", SensorValue::reading(21.5, "")}}}}));
  EXPECT_TRUE(values.of_floor("floor_3").empty());
}

} // namespace
} // namespace plantora::preview
