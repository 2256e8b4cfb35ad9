#pragma once
// The live-data configuration: rooms, their sensors and the Home Assistant connection.

#include "util/text_sink.hpp"
#include "json/error.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::document {

struct SensorConfig {
  std::string url;
  std::string unit;
  std::map<std::string, std::string> headers;
  std::optional<std::string> entity_id;
  bool operator==(const SensorConfig&) const = default;
};

struct RoomConfig {
  std::string name;
  float center_x = 0.0f;
  float center_y = 0.0f;
  std::map<std::string, SensorConfig> sensors;
  bool operator==(const RoomConfig&) const = default;
};

struct FloorConfig {
  std::string id;
  std::string name;
  std::string svg_path;
  std::map<std::string, RoomConfig> rooms;
  bool operator==(const FloorConfig&) const = default;
};

struct HomeAssistantConfig {
  std::string url;
  std::string token;
  bool is_configured() const { return !url.empty() && !token.empty(); }
  bool operator==(const HomeAssistantConfig&) const = default;
};

// Whether a configuration text may give two floors one id. A project file may (its floors get
// ids of their own when it is opened); the configuration panel's text, applied by id, may not.
enum class RepeatedFloorIds { Accepted, Refused };

struct FloorPlanConfig {
  std::uint32_t poll_interval = 30;
  std::vector<FloorConfig> floors;
  std::optional<HomeAssistantConfig> home_assistant;

  std::expected<std::string, std::string> to_json_pretty() const;
  // The same text handed to `sink` in pieces; false when the sink stopped it.
  bool write_json_pretty(const util::TextSink& sink) const;
  static std::expected<FloorPlanConfig, json::Error>
  from_json(std::string_view text, RepeatedFloorIds repeated = RepeatedFloorIds::Accepted);

  bool operator==(const FloorPlanConfig&) const = default;
};

// "./floors/" + id + ".svg"
std::string floor_svg_path(std::string_view floor_id);

} // namespace plantora::document
