#include "document/config.hpp"
#include "document/config_writer.hpp"

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

namespace plantora::document {
namespace {

using json::Field;
using json::Reader;
using json::RecordSpec;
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
    return w.flat_object(std::span(members, s.entity_id ? 4 : 3));
  }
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

namespace {

void write_floor(Writer& w, const FloorConfig& floor) {
  w.begin_object();
  w.key("id");
  w.string(floor.id);
  w.key("name");
  w.string(floor.name);
  w.key("svg_path");
  w.string(floor.svg_path);
  w.key("rooms");
  w.begin_object();
  for (const auto& [key, room] : floor.rooms) {
    w.key(key);
    write_room_config(w, room);
  }
  w.end_object();
  w.end_object();
}

// ---- Reading ----

constexpr Field plan_fields[] = {
    {"poll_interval", false, false}, {"floors", false, false}, {"home_assistant", false, false}};
constexpr RecordSpec plan_spec{"struct FloorPlanConfig", plan_fields};
constexpr Field floor_fields[] = {{"id"}, {"name"}, {"svg_path"}, {"rooms", false, false}};
constexpr RecordSpec floor_spec{"struct FloorConfig", floor_fields};
constexpr Field room_fields[] = {{"name"}, {"center_x"}, {"center_y"}, {"sensors", false, false}};
constexpr RecordSpec room_spec{"struct RoomConfig", room_fields};
constexpr Field sensor_fields[] = {
    {"url", false, false}, {"unit"}, {"headers", false, false}, {"entity_id", false, false}};
constexpr RecordSpec sensor_spec{"struct SensorConfig", sensor_fields};
constexpr Field home_assistant_fields[] = {{"url"}, {"token"}};
constexpr RecordSpec home_assistant_spec{"struct HomeAssistantConfig", home_assistant_fields};

bool read_sensor(Reader& r, SensorConfig& s) {
  return json::read_record(r, sensor_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_string_value(s.url);
    case 1:
      return r.read_string_value(s.unit);
    case 2:
      return json::read_map(r, [&](std::string&& name) {
        std::string value;
        if (!r.read_string_value(value))
          return false;
        s.headers.insert_or_assign(std::move(name), std::move(value));
        return true;
      });
    default:
      if (r.take_null()) {
        s.entity_id.reset();
        return true;
      }
      return !r.failed() && r.read_string_value(s.entity_id.emplace());
    }
  });
}

bool read_room(Reader& r, RoomConfig& room) {
  return json::read_record(r, room_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_string_value(room.name);
    case 1:
      return r.read_f32_value(room.center_x);
    case 2:
      return r.read_f32_value(room.center_y);
    default:
      return json::read_map(r, [&](std::string&& key) {
        SensorConfig sensor;
        if (!read_sensor(r, sensor))
          return false;
        room.sensors.insert_or_assign(std::move(key), std::move(sensor));
        return true;
      });
    }
  });
}

bool read_floor(Reader& r, FloorConfig& floor) {
  return json::read_record(r, floor_spec, [&](std::size_t i) {
    switch (i) {
    case 0:
      return r.read_string_value(floor.id);
    case 1:
      return r.read_string_value(floor.name);
    case 2:
      return r.read_string_value(floor.svg_path);
    default:
      return json::read_map(r, [&](std::string&& key) {
        RoomConfig room;
        if (!read_room(r, room))
          return false;
        floor.rooms.insert_or_assign(std::move(key), std::move(room));
        return true;
      });
    }
  });
}

bool read_home_assistant(Reader& r, std::optional<HomeAssistantConfig>& out) {
  if (r.take_null()) {
    out.reset();
    return true;
  }
  if (r.failed())
    return false;
  HomeAssistantConfig& ha = out.emplace();
  return json::read_record(r, home_assistant_spec, [&](std::size_t i) {
    return r.read_string_value(i == 0 ? ha.url : ha.token);
  });
}

bool read_plan(Reader& r, FloorPlanConfig& config) {
  return json::read_record(r, plan_spec, [&](std::size_t i) {
    switch (i) {
    case 0: {
      std::uint64_t v = 0;
      if (!r.read_unsigned_value(v, UINT32_MAX, "u32"))
        return false;
      config.poll_interval = static_cast<std::uint32_t>(v);
      return true;
    }
    case 1:
      return json::read_sequence(r, [&] { return read_floor(r, config.floors.emplace_back()); });
    default:
      return read_home_assistant(r, config.home_assistant);
    }
  });
}

} // namespace

std::string floor_svg_path(std::string_view floor_id) {
  return "./floors/" + std::string(floor_id) + ".svg";
}

std::expected<std::string, std::string> FloorPlanConfig::to_json_pretty() const {
  Writer w;
  std::size_t bytes = 256;
  for (const FloorConfig& floor : floors) {
    bytes += 256 + 160 * floor.rooms.size();
    for (const auto& [key, room] : floor.rooms)
      bytes += 2 * key.size() + 192 * room.sensors.size();
  }
  w.reserve(bytes);
  w.begin_object();
  w.key("poll_interval");
  w.unsigned_int(poll_interval);
  w.key("floors");
  w.begin_array();
  for (const FloorConfig& floor : floors)
    write_floor(w, floor);
  w.end_array();
  if (home_assistant) {
    w.key("home_assistant");
    write_home_assistant_config(w, *home_assistant);
  }
  w.end_object();
  return w.take();
}

std::expected<FloorPlanConfig, json::Error> FloorPlanConfig::from_json(std::string_view text) {
  Reader r(text);
  FloorPlanConfig config;
  if (!read_plan(r, config) || !r.finish())
    return std::unexpected(r.error());
  return config;
}

} // namespace plantora::document
