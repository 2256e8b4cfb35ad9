/*
 * Turns a response body into a SensorValue by trying forms in a fixed order. With home_assistant
 * set, a state object comes first. Next come a JSON object's "value", "state" or sensor_key
 * member, then its first numeric member, then a bare JSON number. Last, the trimmed body is read
 * as a plain number. A configured unit wins over the one Home Assistant reports.
 */
#include "preview/sensor_response.hpp"

#include "preview/sensor_number.hpp"
#include "util/utf8.hpp"
#include "json/value.hpp"

#include <string>

namespace plantora::preview {

namespace {

std::optional<double> number_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (member && member->is_number())
    return member->as_number();
  return std::nullopt;
}

// Unicode White_Space at either end.
std::string_view trim_unicode_space(std::string_view s) {
  // Tests the character at byte i and sets len to its byte length; ASCII whitespace is matched
  // directly, other bytes are decoded as UTF-8.
  auto space_at = [](std::string_view t, std::size_t i, std::size_t& len) {
    const auto b = static_cast<unsigned char>(t[i]);
    if ((b >= 0x09 && b <= 0x0D) || b == 0x20) {
      len = 1;
      return true;
    }
    char32_t cp = 0;
    if (!util::decode_utf8_at(t, i, cp, len))
      return false;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
  };
  std::size_t len = 0;
  while (!s.empty() && space_at(s, 0, len))
    s.remove_prefix(len);
  // From the end: step back over continuation bytes to the start of the last character.
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    // Steps back at most three continuation bytes, the most a UTF-8 character has after its lead
    // byte.
    while (start > 0 && util::is_utf8_continuation(static_cast<unsigned char>(s[start])) &&
           s.size() - start < 4)
      --start;
    // The decoded character must end exactly at the string's end; otherwise the tail is not one
    // whole space character and trimming stops.
    if (!space_at(s, start, len) || start + len != s.size())
      break;
    s.remove_suffix(len);
  }
  return s;
}

} // namespace

SensorValue parse_sensor_response(std::string_view body, std::string_view sensor_key,
                                  std::string_view unit, bool home_assistant) {
  const std::string configured(unit);
  if (auto parsed = json::parse(body)) {
    const json::Value& v = *parsed;
    if (home_assistant && v.is_object()) {
      const json::Value* state = v.find("state");
      if (state && state->is_string()) {
        const std::string& s = state->as_string();
        if (auto n = parse_sensor_number(s)) {
          std::string shown = configured;
          if (shown.empty()) {
            const json::Value* attributes = v.find("attributes");
            const json::Value* u = attributes ? attributes->find("unit_of_measurement") : nullptr;
            if (u && u->is_string())
              shown = u->as_string();
          }
          return SensorValue::reading(*n, std::move(shown));
        }
        // "unknown" and "unavailable" become errors carrying that text; any other non-numeric
        // state falls through to the plain JSON checks below.
        if (s == "unknown" || s == "unavailable")
          return SensorValue::failure(s, configured);
      }
    }
    if (v.is_object()) {
      for (std::string_view key :
           {std::string_view("value"), std::string_view("state"), sensor_key})
        if (auto n = number_member(v, key))
          return SensorValue::reading(*n, configured);
      // Takes the first numeric member in the object's iteration order, whatever its name.
      for (const auto& [name, member] : v.as_object())
        if (member.is_number())
          return SensorValue::reading(member.as_number(), configured);
    } else if (v.is_number()) {
      return SensorValue::reading(v.as_number(), configured);
    }
  }
  // Bodies that are not JSON, or JSON without a usable number, still get this last chance.
  if (auto n = parse_sensor_number(trim_unicode_space(body)))
    return SensorValue::reading(*n, configured);
  return SensorValue::failure("Invalid format", configured);
}

} // namespace plantora::preview
