/*
 * Turns a floor plan configuration into pretty JSON and back. Writing goes down from `write_plan`
 * through floors, rooms and sensors: a room or sensor with nothing nested is written as one flat
 * object, the rest member by member. With a text sink, the text is drained after each room, so a
 * large configuration need not be held whole. Reading runs one `record_reader` table per record
 * type, and `PlanRead` carries the configuration together with the floor ids read so far when
 * repeated ids are refused.
 */
#include "document/config.hpp"
#include "document/config_writer.hpp"
#include "document/floor_member.hpp"

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

#include <optional>
#include <unordered_set>

namespace plantora::document {
namespace {

using json::Reader;
using json::Writer;

// ---- Writing ----

void write_sensor(Writer& w, const SensorConfig& s) {
  if (s.headers.empty()) {
    // The usual sensor: one flat object, written in one go.
    const json::FlatMember members[] = {
        json::FlatMember::string("url", s.url),
        json::FlatMember::string("unit", s.unit),
        json::FlatMember::empty_object("headers"),
        json::FlatMember::string("entity_id", s.entity_id ? *s.entity_id : std::string_view()),
    };
    // `entity_id` is the last member, so a span of 3 drops it when the sensor has none; the other
    // three are always written.
    return w.flat_object(std::span(members, s.entity_id ? 4 : 3));
  }
  // With headers the members go one by one, in the same order as the flat form, so both forms put
  // the members in the same order.
  w.begin_object();
  w.key("url");
  w.string(s.url);
  w.key("unit");
  w.string(s.unit);
  w.key("headers");
  w.begin_object();
  for (const auto& [name, value] : s.headers) {
    w.key(name);
    w.string(value);
  }
  w.end_object();
  if (s.entity_id) {
    w.key("entity_id");
    w.string(*s.entity_id);
  }
  w.end_object();
}

} // namespace

void write_room_config(Writer& w, const RoomConfig& room) {
  if (room.sensors.empty()) {
    // The usual room: one flat object, written in one go.
    const json::FlatMember members[] = {
        json::FlatMember::string("name", room.name),
        json::FlatMember::real("center_x", room.center_x),
        json::FlatMember::real("center_y", room.center_y),
        json::FlatMember::empty_object("sensors"),
    };
    return w.flat_object(members);
  }
  w.begin_object();
  w.key("name");
  w.string(room.name);
  w.key("center_x");
  w.f32(room.center_x);
  w.key("center_y");
  w.f32(room.center_y);
  w.key("sensors");
  w.begin_object();
  for (const auto& [key, sensor] : room.sensors) {
    w.key(key);
    write_sensor(w, sensor);
  }
  w.end_object();
  w.end_object();
}

void write_home_assistant_config(Writer& w, const HomeAssistantConfig& ha) {
  w.begin_object();
  w.key("url");
  w.string(ha.url);
  w.key("token");
  w.string(ha.token);
  w.end_object();
}

void write_floor_config_head(Writer& w, const FloorConfig& floor) {
  w.begin_object();
  w.key("id");
  w.string(floor.id);
  w.key("name");
  w.string(floor.name);
  w.key("svg_path");
  w.string(floor.svg_path);
  w.key("rooms");
}

namespace {

// With a sink, the text so far goes out between rooms; false once the sink wants no more.
bool write_floor(Writer& w, const FloorConfig& floor, const util::TextSink* sink) {
  // The head stops after the key "rooms", so the object opened here is its value; the two
  // `end_object` calls close the rooms and then the floor.
  write_floor_config_head(w, floor);
  w.begin_object();
  for (const auto& [key, room] : floor.rooms) {
    w.key(key);
    write_room_config(w, room);
    // Checked after each room: once the sink refuses, false goes up through `write_plan` without
    // closing the open objects.
    if (sink && !w.drain(*sink, util::text_piece_bytes))
      return false;
  }
  w.end_object();
  w.end_object();
  return true;
}

bool write_plan(Writer& w, const FloorPlanConfig& config, const util::TextSink* sink) {
  w.begin_object();
  w.key("poll_interval");
  w.unsigned_int(config.poll_interval);
  w.key("floors");
  w.begin_array();
  for (const FloorConfig& floor : config.floors) {
    if (!write_floor(w, floor, sink))
      return false;
  }
  w.end_array();
  if (config.home_assistant) {
    w.key("home_assistant");
    write_home_assistant_config(w, *config.home_assistant);
  }
  w.end_object();
  return true;
}

// ---- Reading ----

using json::FieldReader;
using json::record_reader;

constexpr FieldReader<SensorConfig> sensor_fields[] = {
    {{"url", false, false}, [](Reader& r, SensorConfig& s) { return r.read_string_value(s.url); }},
    {{"unit"}, [](Reader& r, SensorConfig& s) { return r.read_string_value(s.unit); }},
    {{"headers", false, false},
     [](Reader& r, SensorConfig& s) {
       // A header name given twice keeps its last value, since `insert_or_assign` replaces the
       // earlier one.
       return json::read_map(r, [&](std::string&& name) {
         std::string value;
         if (!r.read_string_value(value))
           return false;
         s.headers.insert_or_assign(std::move(name), std::move(value));
         return true;
       });
     }},
    {{"entity_id", false, false},
     [](Reader& r, SensorConfig& s) {
       // A null clears `entity_id`. The failure check comes before `emplace`, so a reader that has
       // already failed leaves the field as it was.
       if (r.take_null()) {
         s.entity_id.reset();
         return true;
       }
       return !r.failed() && r.read_string_value(s.entity_id.emplace());
     }},
};
constexpr auto sensor_record = record_reader("struct SensorConfig", sensor_fields);

constexpr FieldReader<RoomConfig> room_fields[] = {
    {{"name"}, [](Reader& r, RoomConfig& room) { return r.read_string_value(room.name); }},
    {{"center_x"}, [](Reader& r, RoomConfig& room) { return r.read_f32_value(room.center_x); }},
    {{"center_y"}, [](Reader& r, RoomConfig& room) { return r.read_f32_value(room.center_y); }},
    {{"sensors", false, false},
     [](Reader& r, RoomConfig& room) {
       return json::read_map(r, [&](std::string&& key) {
         SensorConfig sensor;
         if (!json::read_record(r, sensor_record, sensor))
           return false;
         room.sensors.insert_or_assign(std::move(key), std::move(sensor));
         return true;
       });
     }},
};
constexpr auto room_record = record_reader("struct RoomConfig", room_fields);

constexpr FieldReader<FloorConfig> floor_fields[] = {
    {{"id"}, [](Reader& r, FloorConfig& floor) { return read_floor_id(r, floor.id); }},
    {{"name"}, [](Reader& r, FloorConfig& floor) { return r.read_string_value(floor.name); }},
    {{"svg_path"},
     [](Reader& r, FloorConfig& floor) { return r.read_string_value(floor.svg_path); }},
    {{"rooms", false, false},
     [](Reader& r, FloorConfig& floor) {
       return json::read_map(r, [&](std::string&& key) {
         RoomConfig room;
         if (!json::read_record(r, room_record, room))
           return false;
         floor.rooms.insert_or_assign(std::move(key), std::move(room));
         return true;
       });
     }},
};
constexpr auto floor_record = record_reader("struct FloorConfig", floor_fields);

constexpr FieldReader<HomeAssistantConfig> home_assistant_fields[] = {
    {{"url"}, [](Reader& r, HomeAssistantConfig& ha) { return r.read_string_value(ha.url); }},
    {{"token"}, [](Reader& r, HomeAssistantConfig& ha) { return r.read_string_value(ha.token); }},
};
constexpr auto home_assistant_record =
    record_reader("struct HomeAssistantConfig", home_assistant_fields);

bool read_home_assistant(Reader& r, std::optional<HomeAssistantConfig>& out) {
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  return json::read_record(r, home_assistant_record, out.emplace());
}

// What the reader fills: the configuration and, while repeated floor ids are refused, the ids
// read so far.
struct PlanRead {
  FloorPlanConfig& config;
  std::optional<std::unordered_set<std::string>> floor_ids;
};

bool read_floor(Reader& r, PlanRead& read) {
  // The floor is appended before it is read, so on failure a partly read floor stays in the list;
  // `from_json` then returns only the error.
  FloorConfig& floor = read.config.floors.emplace_back();
  if (!json::read_record(r, floor_record, floor))
    return false;
  // The id is checked once the whole record is read, because "id" need not be its first member; a
  // repeat fails the reader.
  if (read.floor_ids && !read.floor_ids->insert(floor.id).second)
    return r.fail("floor id " + shown_floor_id(floor.id) + " is used by an earlier floor");
  return true;
}

constexpr FieldReader<PlanRead> plan_fields[] = {
    {{"poll_interval", false, false},
     [](Reader& r, PlanRead& read) {
       std::uint64_t v = 0;
       // Read as 64 bits with UINT32_MAX as the bound, so the cast below cannot truncate;
       // 4294967296 fails the read.
       if (!r.read_unsigned_value(v, UINT32_MAX, "u32"))
         return false;
       read.config.poll_interval = static_cast<std::uint32_t>(v);
       return true;
     }},
    {{"floors", false, false},
     [](Reader& r, PlanRead& read) {
       return json::read_sequence(r, [&] { return read_floor(r, read); });
     }},
    {{"home_assistant", false, false},
     [](Reader& r, PlanRead& read) { return read_home_assistant(r, read.config.home_assistant); }},
};
constexpr auto plan_record = record_reader("struct FloorPlanConfig", plan_fields);

} // namespace

std::string floor_svg_path(std::string_view floor_id) {
  return "./" + floor_member_name(floor_id);
}

std::expected<std::string, std::string> FloorPlanConfig::to_json_pretty() const {
  Writer w;
  // The reserve is an estimate: 256 for the plan, 256 per floor, 160 per room, twice each room key
  // and 192 per sensor. One floor with room "a" (one sensor) and room "bb" (none) gives 256 + 256
  // + 320 + 194 + 4 = 1030 bytes.
  std::size_t bytes = 256;
  for (const FloorConfig& floor : floors) {
    bytes += 256 + 160 * floor.rooms.size();
    for (const auto& [key, room] : floor.rooms)
      bytes += 2 * key.size() + 192 * room.sensors.size();
  }
  w.reserve(bytes);
  // Without a sink `write_plan` cannot return false, so its result is not checked.
  write_plan(w, *this, nullptr);
  return w.take();
}

bool FloorPlanConfig::write_json_pretty(const util::TextSink& sink) const {
  Writer w;
  w.reserve(2 * util::text_piece_bytes);
  // The final `drain` sends what follows the last room: the closing brackets and `home_assistant`.
  // A false from either step means the sink stopped taking text.
  return write_plan(w, *this, &sink) && w.drain(sink);
}

std::expected<FloorPlanConfig, json::Error> FloorPlanConfig::from_json(std::string_view text,
                                                                       RepeatedFloorIds repeated) {
  Reader r(text);
  FloorPlanConfig config;
  // `floor_ids` exists only when repeats are refused; otherwise repeated ids are read as they are
  // given.
  PlanRead read{config, std::nullopt};
  if (repeated == RepeatedFloorIds::Refused)
    read.floor_ids.emplace();
  // Both the record and `finish` must succeed; if either fails, the reader's error is returned and
  // the partly read configuration is dropped.
  if (!json::read_record(r, plan_record, read) || !r.finish())
    return std::unexpected(r.error());
  return config;
}

} // namespace plantora::document
