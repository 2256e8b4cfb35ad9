/*
 * Fetches sensor readings for the preview. fetch_sensor builds one GET per sensor: either a Home
 * Assistant state request with a bearer token, or the sensor's own URL. It turns the HttpClient
 * result into a SensorValue. fetch_all_sensors walks every floor, room and sensor in order. It
 * stores each room's readings in the shared SensorValues and failure lines in FetchErrors, each
 * under its own mutex and only while the run number still matches. A stop flag is checked before
 * each request.
 */
#include "preview/fetch_run.hpp"

#include "preview/body_text.hpp"
#include "preview/sensor_response.hpp"

#include <cstdint>
#include <string_view>

namespace plantora::preview {

namespace {

// True for CR, LF or NUL; the explicit length 3 keeps the NUL inside the set.
bool splits_lines(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Keeps the RFC 3986 unreserved characters and writes every other byte, UTF-8 bytes included, as
// %XX in upper-case hex. Example: "a b/c" gives "a%20b%2Fc", so the id stays one path segment.
std::string percent_encode_segment(std::string_view s) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(HEX[b >> 4]);
      out.push_back(HEX[b & 15]);
    }
  }
  return out;
}

} // namespace

std::string home_assistant_state_url(std::string_view base, std::string_view entity_id) {
  // Removing every trailing slash keeps the result the same whether the base ends in "/" or "//"
  // or has no slash.
  while (base.ends_with('/'))
    base.remove_suffix(1);
  std::string url(base);
  url += "/api/states/";
  url += percent_encode_segment(entity_id);
  return url;
}

SensorValue fetch_sensor(HttpClient& client, const std::string& sensor_key,
                         const document::SensorConfig& sensor,
                         const std::optional<document::HomeAssistantConfig>& home_assistant) {
  // An entity_id selects Home Assistant mode even when a URL is also set.
  const bool ha_mode = sensor.entity_id.has_value();
  HttpRequest request;
  if (ha_mode) {
    if (!home_assistant || !home_assistant->is_configured())
      return SensorValue::failure("HA not configured", sensor.unit);
    request.url = home_assistant_state_url(home_assistant->url, *sensor.entity_id);
    request.headers.emplace_back("Authorization", "Bearer " + home_assistant->token);
  } else {
    if (sensor.url.empty())
      return SensorValue::failure("No URL or entity_id", sensor.unit);
    request.url = sensor.url;
  }
  // Sensor headers come after any Authorization header. One with the same name is sent as well,
  // not merged.
  for (const auto& [name, value] : sensor.headers)
    request.headers.emplace_back(name, value);
  // A line break in a header would let the configuration write a request of its own.
  for (const auto& [name, value] : request.headers)
    if (splits_lines(name) || splits_lines(value))
      return SensorValue::failure("Invalid header", sensor.unit);

  auto response = client.get(request);
  if (!response) {
    // Timeout and connection failures get fixed short texts; any other failure shows the client's
    // own description.
    switch (response.error().kind) {
    case HttpFailure::Timeout:
      return SensorValue::failure("Timeout", sensor.unit);
    case HttpFailure::ConnectFailed:
      return SensorValue::failure("Connection failed", sensor.unit);
    case HttpFailure::Other:
      break;
    }
    return SensorValue::failure(response.error().description, sensor.unit);
  }
  const long status = response->status;
  if (status >= 200 && status <= 299) {
    // A 2xx answer whose body broke off counts as a failure, even if part of the body arrived.
    if (response->read_error)
      return SensorValue::failure("Read: " + *response->read_error, sensor.unit);
    const std::string text = decode_body_text(response->body, response->content_type);
    return parse_sensor_response(text, sensor_key, sensor.unit, ha_mode);
  }
  // 401 and 404 get their own texts in either mode; every other status outside 200–299 shows its
  // number.
  if (status == 401)
    return SensorValue::failure("Unauthorized (check token)", sensor.unit);
  if (status == 404)
    return SensorValue::failure("Entity not found", sensor.unit);
  return SensorValue::failure("HTTP " + std::to_string(status), sensor.unit);
}

// A floor with no readings gets a static empty map, so the caller always receives a valid
// reference.
const FloorReadings& SensorValues::of_floor(const std::string& floor_id) const {
  static const FloorReadings none;
  const auto it = floors.find(floor_id);
  return it == floors.end() ? none : it->second;
}

void SensorValues::store(std::uint64_t from_run, const std::string& floor_id,
                         const std::string& room_key, RoomReadings readings) {
  std::lock_guard lock(mutex);
  // Readings from an older run, or for a floor dropped during this run, are discarded without
  // error.
  if (from_run == run && !dropped_floors.contains(floor_id))
    floors[floor_id].insert_or_assign(room_key, std::move(readings));
}

void fetch_all_sensors(const document::FloorPlanConfig& config, HttpClient& client,
                       SensorValues& values, FetchErrors& errors,
                       const std::function<void()>& stored, std::uint64_t run,
                       const std::atomic<bool>* stop) {
  // A stopped run returns at once, before writing any summary, and its counts are lost.
  std::int32_t total = 0, ok = 0, failed = 0;
  for (const document::FloorConfig& floor : config.floors) {
    for (const auto& [room_key, room] : floor.rooms) {
      RoomReadings readings;
      for (const auto& [sensor_key, sensor] : room.sensors) {
        if (stop && stop->load())
          return;
        ++total;
        SensorValue value = fetch_sensor(client, sensor_key, sensor, config.home_assistant);
        if (value.value) {
          ++ok;
        } else {
          ++failed;
          // Only the first MAX_FAILURE_LINES failures of this run are listed, in fetch order. A
          // failure without error text is counted but not listed.
          if (value.error) {
            std::lock_guard lock(errors.mutex);
            if (errors.run == run && errors.lines.size() < MAX_FAILURE_LINES)
              errors.lines.push_back(room.name + "/" + sensor_key + ": " + *value.error);
          }
        }
        // Failed readings are stored too, so the room's map replaces the previous values whole.
        readings.insert_or_assign(sensor_key, std::move(value));
      }
      values.store(run, floor.id, room_key, std::move(readings));
      // The store call has already released the values lock, so the callback runs without it.
      if (stored)
        stored();
    }
  }
  // Nothing is summarised when every sensor succeeded.
  if (failed > 0) {
    std::lock_guard lock(errors.mutex);
    if (errors.run != run)
      return;
    // The summary goes in front of the failure lines, so the list holds at most six. Example: 8
    // sensors with 3 failures give "Fetched 5/8 sensors (3 failed)" followed by three failure
    // lines.
    errors.lines.insert(errors.lines.begin(), "Fetched " + std::to_string(ok) + "/" +
                                                  std::to_string(total) + " sensors (" +
                                                  std::to_string(failed) + " failed)");
  }
}

} // namespace plantora::preview
