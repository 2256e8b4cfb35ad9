#pragma once
// One fetch run: every sensor of a configuration copy asked in turn, readings published room by
// room and failures as error lines.

#include "document/config.hpp"
#include "preview/http_client.hpp"
#include "preview/sensor_value.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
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

  // The readings of the floor's rooms, empty when none was fetched. The caller holds the lock.
  const FloorReadings& of_floor(const std::string& floor_id) const;
};

// The latest run's error lines: at most one summary and five failures.
struct FetchErrors {
  std::mutex mutex;
  std::vector<std::string> lines;
};

inline constexpr std::size_t MAX_FAILURE_LINES = 5;

SensorValue fetch_sensor(HttpClient& client, const std::string& sensor_key,
                         const document::SensorConfig& sensor,
                         const std::optional<document::HomeAssistantConfig>& home_assistant);

// `stored` runs (on the calling thread, no lock held) after each room's readings are stored.
void fetch_all_sensors(const document::FloorPlanConfig& config, HttpClient& client,
                       SensorValues& values, FetchErrors& errors,
                       const std::function<void()>& stored = {});

// The Home Assistant state address of an entity: the base without trailing slashes, then
// "/api/states/" and the id as one path segment.
std::string home_assistant_state_url(std::string_view base, std::string_view entity_id);

} // namespace plantora::preview
