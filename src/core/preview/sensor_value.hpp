#pragma once
// One reading of a sensor, in memory only.

#include <optional>
#include <string>

namespace plantora::preview {

struct SensorValue {
  std::optional<double> value;
  std::optional<std::string> error;
  std::string unit; // shown after the value

  static SensorValue reading(double v, std::string unit) {
    return {v, std::nullopt, std::move(unit)};
  }
  static SensorValue failure(std::string error, std::string unit) {
    return {std::nullopt, std::move(error), std::move(unit)};
  }
  bool operator==(const SensorValue&) const = default;
};

} // namespace plantora::preview
