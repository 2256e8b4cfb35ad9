#pragma once
// One fetch run: every sensor of a configuration copy asked in turn, readings published room by
// room and failures as error lines.

#include "document/config.hpp"
#include "preview/http_client.hpp"
#include "preview/sensor_value.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plantora::preview {

using RoomReadings = std::map<std::string, SensorValue>;
// Room key → that room's readings, for the rooms of one floor.
using FloorReadings = std::map<std::string, RoomReadings>;

// Floor id → the readings of its rooms: every floor numbers its rooms from room_1, so a room key
// alone would mix rooms of different floors. A room's entry is replaced whole.
struct SensorValues {
  std::mutex mutex;
  std::map<std::string, FloorReadings> floors;
  // The number of the run whose readings belong here: a run started for a project since replaced
  // stores nothing. Floors deleted while it runs take no more of its readings either, since a new
  // floor can take their id.
  std::uint64_t run = 0;
  std::set<std::string> dropped_floors;

  // The readings of the floor's rooms, empty when none was fetched. The caller holds the lock.
  const FloorReadings& of_floor(const std::string& floor_id) const;
  // Replaces a room's readings for run `run`, unless they no longer belong here. Takes the lock.
  void store(std::uint64_t run, const std::string& floor_id, const std::string& room_key,
             RoomReadings readings);
};

// The latest run's error lines: at most one summary and five failures, of run `run` only.
struct FetchErrors {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::uint64_t run = 0;
};

inline constexpr std::size_t MAX_FAILURE_LINES = 5;

SensorValue fetch_sensor(HttpClient& client, const std::string& sensor_key,
                         const document::SensorConfig& sensor,
                         const std::optional<document::HomeAssistantConfig>& home_assistant);

// `stored` runs (on the calling thread, no lock held) after each room's readings are stored.
// What the run finds goes to `values` and `errors` only while their `run` is still `run`. Once
// `stop` is raised the run makes no further request and ends.
void fetch_all_sensors(const document::FloorPlanConfig& config, HttpClient& client,
                       SensorValues& values, FetchErrors& errors,
                       const std::function<void()>& stored = {}, std::uint64_t run = 0,
                       const std::atomic<bool>* stop = nullptr);

// The Home Assistant state address of an entity: the base without trailing slashes, then
// "/api/states/" and the id as one path segment.
std::string home_assistant_state_url(std::string_view base, std::string_view entity_id);

} // namespace plantora::preview
