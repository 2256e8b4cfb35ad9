#pragma once
// Turns a sensor's response body into a reading: a Home Assistant state object, plain JSON or a
// bare number. Never fails; an unreadable body gives a reading with an error.

#include "preview/sensor_value.hpp"

#include <string_view>

namespace plantora::preview {

SensorValue parse_sensor_response(std::string_view body, std::string_view sensor_key,
                                  std::string_view unit, bool home_assistant);

} // namespace plantora::preview
