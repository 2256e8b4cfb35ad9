/*
 * Lists the sensor kinds and gives each a key, a display label, a one-character code and a default
 * unit. sensor_type_info looks these up by the enum's value.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace plantora::preview {

enum class SensorType : std::uint8_t {
  Temperature,
  Humidity,
  CO2,
  Pressure,
  Light,
  Motion,
  Power,
  Custom
};

inline constexpr std::array<SensorType, 8> ALL_SENSOR_TYPES = {
    SensorType::Temperature, SensorType::Humidity, SensorType::CO2,   SensorType::Pressure,
    SensorType::Light,       SensorType::Motion,   SensorType::Power, SensorType::Custom};

struct SensorTypeInfo {
  std::string_view key;
  std::string_view label;
  char code;
  std::string_view default_unit;
};

constexpr SensorTypeInfo sensor_type_info(SensorType t) {
  constexpr std::array<SensorTypeInfo, 8> table = {{
      {"temperature", "Temperature", 'T', "C"},
      {"humidity", "Humidity", 'H', "%"},
      {"co2", "CO2", 'C', "ppm"},
      {"pressure", "Pressure", 'P', "hPa"},
      {"light", "Light", 'L', "lux"},
      {"motion", "Motion", 'M', ""},
      {"power", "Power", 'W', "W"},
      {"custom", "Custom", '?', ""},
  }};
  // Indexing by the enum's underlying value relies on the rows following the enum's order; Motion
  // and Custom have no default unit.
  return table[static_cast<std::size_t>(t)];
}

} // namespace plantora::preview
