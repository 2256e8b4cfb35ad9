/*
 * Computes one 64-bit change hash of a project for the auto-save tests, using SipHash-1-3. Typed
 * writes go through a small Feed layered on the shared HashFeed. The configuration goes in first:
 * poll interval, then each floor with its rooms, sensors and headers, then the optional Home
 * Assistant block. Next come the project's floors with their id, name and each element's id and
 * shape. Every collection is preceded by its size and every variant by its alternative index, so
 * values that would otherwise run together produce different byte streams.
 */
#include "support/autosave_hash.hpp"

#include "support/hash_feed.hpp"
#include "support/siphash.hpp"

#include <bit>
#include <variant>

namespace plantora::testing {

namespace {

// The project's values on the shared hash feed.
class Feed : public HashFeed {
public:
  using HashFeed::HashFeed;

  // The 0 or 1 tag comes before the text, so an absent value and an empty string feed different
  // bytes.
  void optional_text(const std::optional<std::string>& s) {
    tag(s ? 1 : 0);
    if (s)
      text(*s);
  }
  // Tags and flags go in as single-byte numbers.
  void tag(std::uint8_t v) { number(v); }
  // Counts fit 32 bits; fewer bytes keep the per-frame hash cheaper.
  void count(std::size_t n) { number(static_cast<std::uint32_t>(n)); }
  // Floats are hashed by their bit pattern, not by value, so 0.0 and -0.0 hash differently.
  void f32(float v) { number(std::bit_cast<std::uint32_t>(v)); }
  void point(drawing::Point2 p) {
    f32(p.x);
    f32(p.y);
  }
};

// Order matters: the detector's hash must feed the same fields in the same sequence to agree with
// this one.
void feed_config(Feed& feed, const document::FloorPlanConfig& config) {
  feed.count(config.poll_interval);
  feed.count(config.floors.size());
  for (const auto& floor : config.floors) {
    feed.text(floor.id);
    feed.text(floor.name);
    feed.text(floor.svg_path);
    feed.count(floor.rooms.size());
    for (const auto& [key, room] : floor.rooms) {
      feed.text(key);
      feed.text(room.name);
      feed.f32(room.center_x);
      feed.f32(room.center_y);
      feed.count(room.sensors.size());
      for (const auto& [sensor_key, sensor] : room.sensors) {
        feed.text(sensor_key);
        feed.text(sensor.url);
        feed.text(sensor.unit);
        feed.count(sensor.headers.size());
        for (const auto& [name, value] : sensor.headers) {
          feed.text(name);
          feed.text(value);
        }
        // Present and absent entity ids are told apart by the tag that optional_text writes.
        feed.optional_text(sensor.entity_id);
      }
    }
  }
  feed.tag(config.home_assistant ? 1 : 0);
  if (config.home_assistant) {
    feed.text(config.home_assistant->url);
    feed.text(config.home_assistant->token);
  }
}

void feed_segment(Feed& feed, const drawing::PathSegment& segment) {
  // The alternative index goes first, so a MoveTo and a LineTo to the same point still hash
  // differently.
  feed.tag(static_cast<std::uint8_t>(segment.index()));
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::MoveTo> || std::is_same_v<T, drawing::LineTo>) {
          feed.point(s.point);
        } else if constexpr (std::is_same_v<T, drawing::QuadTo>) {
          feed.point(s.control);
          feed.point(s.end);
        } else if constexpr (std::is_same_v<T, drawing::CubicTo>) {
          feed.point(s.control1);
          feed.point(s.control2);
          feed.point(s.end);
        }
      },
      segment);
}

void feed_shape(Feed& feed, const drawing::Shape& shape) {
  // The shape's alternative index is fed before its fields, for the same reason as with segments.
  feed.tag(static_cast<std::uint8_t>(shape.kind.index()));
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::Rect>) {
          feed.f32(s.x);
          feed.f32(s.y);
          feed.f32(s.width);
          feed.f32(s.height);
        } else if constexpr (std::is_same_v<T, drawing::Polygon>) {
          feed.count(s.points.size());
          for (const auto& p : s.points)
            feed.point(p);
        } else if constexpr (std::is_same_v<T, drawing::Line>) {
          feed.point(s.start);
          feed.point(s.end);
        } else {
          // The remaining alternative is handled as a list of path segments, each fed with its own
          // tag.
          feed.count(s.segments.size());
          for (const auto& segment : s.segments)
            feed_segment(feed, segment);
        }
      },
      shape.kind);
}

} // namespace

std::uint64_t autosave_hash(const document::Project& project) {
  SipHasher13 hasher;
  {
    Feed feed(hasher);
    feed_config(feed, project.config());
    // Floors of the project are hashed after the configuration's floors, each with its element
    // count, so moving an element between floors changes the hash.
    feed.count(project.floors().size());
    for (const auto& floor : project.floors()) {
      feed.text(floor.id);
      feed.text(floor.name);
      feed.count(floor.elements.size());
      for (const auto& element : floor.elements) {
        feed.text(element.id);
        feed_shape(feed, element.shape);
      }
    }
  }
  return hasher.finish();
}

} // namespace plantora::testing
