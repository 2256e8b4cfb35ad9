#pragma once
// The number form of sensor readings: optional sign, digits with an optional point and exponent,
// or inf / infinity / nan in any case. Nothing before or after it.

#include <optional>
#include <string_view>

namespace plantora::preview {

std::optional<double> parse_sensor_number(std::string_view text);

} // namespace plantora::preview
