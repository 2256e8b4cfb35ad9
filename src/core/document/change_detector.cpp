/*
 * Computes 64-bit fingerprints of parts of the project and decides, once per call, whether a
 * watched part changed. Each element's, floor's or room's values go into a fresh WordKey, and its
 * value is then chained into a Fingerprint. Tags and counts mark where each item and list begins,
 * so values cannot slide from one item into the next. ProjectChangeDetector skips both walks while
 * the project's revision is unchanged, and walks the floors before the configuration. It keeps the
 * room map entries' addresses from one configuration walk to prefetch them in the next.
 */
#include "document/change_detector.hpp"

#include "util/prefetch.hpp"
#include "util/word_key.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plantora::document {

// Example: min 1.0, max 2.06 gives 15.3 and so 15; min -1.0, max 0.3 gives -3.5 and so -3, because
// the cast truncates toward zero. 2147483648 is 2^31, and casting a float at or beyond it would
// overflow.
std::int32_t centre_tenths(float min, float max) {
  const float v = (min + max) * 0.5f * 10.0f;
  if (std::isnan(v))
    return 0;
  if (v >= 2147483648.0f)
    return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

namespace {

std::uint64_t bits(drawing::Point2 p) {
  // Uses the exact bit patterns of x (high half) and y (low half), so 0.0 and -0.0 key
  // differently.
  return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(p.x)) << 32 |
         std::bit_cast<std::uint32_t>(p.y);
}

void add_segment(util::WordKey& f, const drawing::PathSegment& segment) {
  // 0x20 plus the variant's index tags the segment kind, so a MoveTo and a LineTo to the same
  // point key differently.
  f.add(std::uint64_t{0x20} + segment.index());
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::MoveTo> || std::is_same_v<T, drawing::LineTo>) {
          f.add(bits(s.point));
        } else if constexpr (std::is_same_v<T, drawing::QuadTo>) {
          f.add(bits(s.control));
          f.add(bits(s.end));
        } else if constexpr (std::is_same_v<T, drawing::CubicTo>) {
          f.add(bits(s.control1));
          f.add(bits(s.control2));
          f.add(bits(s.end));
        }
      },
      segment);
}

void add_shape(util::WordKey& f, const drawing::Shape& shape) {
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, drawing::Rect>) {
          f.add(std::uint64_t{0x10});
          f.add(bits({s.x, s.y}));
          f.add(bits({s.width, s.height}));
        } else if constexpr (std::is_same_v<T, drawing::Line>) {
          f.add(std::uint64_t{0x11});
          f.add(bits(s.start));
          f.add(bits(s.end));
        } else if constexpr (std::is_same_v<T, drawing::Polygon>) {
          // The kind tag sits in the low byte and the count above it; a polygon of 3 points adds
          // 0x312.
          f.add(0x12 | static_cast<std::uint64_t>(s.points.size()) << 8);
          for (drawing::Point2 p : s.points)
            f.add(bits(p));
        } else {
          f.add(0x13 | static_cast<std::uint64_t>(s.segments.size()) << 8);
          for (const drawing::PathSegment& seg : s.segments)
            add_segment(f, seg);
        }
      },
      shape.kind);
}

std::uint64_t color_word(const std::optional<drawing::Color>& c) {
  if (!c)
    return 0;
  // Bit 32 marks a present colour, so an absent colour (0) differs from transparent black, which
  // gives 1 << 32.
  return std::uint64_t{1} << 32 | std::uint64_t{c->r} << 24 | std::uint64_t{c->g} << 16 |
         std::uint64_t{c->b} << 8 | c->a;
}

void add_optional(util::WordKey& k, const std::optional<std::string>& text) {
  // The presence word comes first, so an absent text keys differently from an empty one.
  k.add(std::uint64_t{text ? 1u : 0u});
  if (text)
    k.add(*text);
}

} // namespace

// Each element's values are keyed on their own and the keys chained in order, so that the
// elements' keys are worked out side by side.
std::uint64_t canvas_fingerprint(const std::vector<Floor>& floors) {
  Fingerprint f;
  for (const Floor& floor : floors) {
    f.add(floor.id);
    f.add(static_cast<std::uint64_t>(floor.elements.size()));
    for (const drawing::Element& e : floor.elements) {
      const drawing::BoundingBox box = e.shape.bounding_box();
      util::WordKey k;
      k.add(e.id);
      k.add(e.name);
      // The x centre goes in the high 32 bits and y in the low. Going through uint32 stops a
      // negative y from sign-extending over x.
      k.add(static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(centre_tenths(box.min.x, box.max.x)))
                << 32 |
            static_cast<std::uint32_t>(centre_tenths(box.min.y, box.max.y)));
      f.add(k.value());
    }
  }
  return f.value();
}

std::uint64_t shapes_fingerprint(const std::vector<Floor>& floors) {
  Fingerprint f;
  f.add(static_cast<std::uint64_t>(floors.size()));
  for (const Floor& floor : floors) {
    f.add(floor.id);
    f.add(floor.name);
    f.add(static_cast<std::uint64_t>(floor.elements.size()));
    for (const drawing::Element& e : floor.elements) {
      util::WordKey k;
      k.add(e.id);
      add_shape(k, e.shape);
      f.add(k.value());
    }
  }
  return f.value();
}

std::uint64_t floors_fingerprint(const std::vector<Floor>& floors) {
  Fingerprint f;
  f.add(static_cast<std::uint64_t>(floors.size()));
  for (const Floor& floor : floors) {
    util::WordKey k;
    k.add(floor.id);
    k.add(floor.name);
    k.add(floor.viewbox_width, floor.viewbox_height);
    add_optional(k, floor.background_svg);
    k.add(static_cast<std::uint64_t>(floor.layers.size()));
    for (const drawing::Layer& layer : floor.layers) {
      k.add(layer.id);
      k.add(layer.name);
      k.add(std::uint64_t{layer.visible} | std::uint64_t{layer.locked} << 1);
    }
    f.add(k.value());
    f.add(static_cast<std::uint64_t>(floor.elements.size()));
    for (const drawing::Element& e : floor.elements) {
      util::WordKey ek;
      ek.add(e.id);
      ek.add(e.name);
      add_shape(ek, e.shape);
      ek.add(color_word(e.style.fill));
      ek.add(color_word(e.style.stroke));
      ek.add(e.style.stroke_width, e.rotation);
      ek.add(e.layer_id);
      ek.add(std::uint64_t{e.visible} | std::uint64_t{e.locked} << 1);
      add_optional(ek, e.group_id);
      f.add(ek.value());
    }
  }
  return f.value();
}

std::uint64_t config_fingerprint(const FloorPlanConfig& config, std::vector<const void*>* entries) {
  // How many entries from the last walk are requested ahead of the current position: the first
  // AHEAD before the walk starts, then one more per room walked.
  constexpr std::size_t AHEAD = 32;
  std::vector<const void*> last;
  if (entries != nullptr) {
    // Moves the last walk's list into `last` and leaves `*entries` empty, to be refilled in this
    // walk's order.
    last.swap(*entries);
    for (std::size_t k = 0; k < std::min(AHEAD, last.size()); ++k)
      util::prefetch_map_entry(last[k]);
  }
  std::size_t walked = 0;
  Fingerprint f;
  f.add(config.poll_interval);
  f.add(static_cast<std::uint64_t>(config.floors.size()));
  for (const FloorConfig& floor : config.floors) {
    f.add(floor.id);
    f.add(floor.name);
    f.add(floor.svg_path);
    f.add(static_cast<std::uint64_t>(floor.rooms.size()));
    for (const auto& entry : floor.rooms) {
      if (entries != nullptr) {
        if (walked + AHEAD < last.size())
          util::prefetch_map_entry(last[walked + AHEAD]);
        entries->push_back(&entry);
        ++walked;
      }
      const auto& [key, room] = entry;
      util::WordKey k;
      k.add(key);
      k.add(room.name);
      k.add(room.center_x, room.center_y);
      k.add(static_cast<std::uint64_t>(room.sensors.size()));
      for (const auto& [sensor_key, sensor] : room.sensors) {
        k.add(sensor_key);
        k.add(sensor.url);
        k.add(sensor.unit);
        k.add(static_cast<std::uint64_t>(sensor.headers.size()));
        for (const auto& [name, value] : sensor.headers) {
          k.add(name);
          k.add(value);
        }
        k.add(std::uint64_t{sensor.entity_id ? 1u : 0u});
        if (sensor.entity_id)
          k.add(*sensor.entity_id);
      }
      f.add(k.value());
    }
  }
  // A presence word, so a missing connection differs from one with an empty url and token.
  f.add(config.home_assistant ? 1 : 0);
  if (config.home_assistant) {
    f.add(config.home_assistant->url);
    f.add(config.home_assistant->token);
  }
  return f.value();
}

bool ProjectChangeDetector::changed(const Project& project, bool settle) {
  // Nothing was taken for writing since both walks last looked.
  if (revision_ == project.revision())
    return false;
  // The floors first: they are the cheaper walk, and the one a drag changes.
  const bool floors_changed = floors_.update(shapes_fingerprint(project.floors()));
  // Unless settling, a floor change returns at once. Forgetting the configuration's fingerprint
  // and resetting the revision makes the next call walk the configuration again and report it as
  // changed.
  if (floors_changed && !settle) {
    config_.forget();
    revision_.reset();
    return true;
  }
  const bool config_changed = config_.update(config_fingerprint(project.config(), &room_entries_));
  // Recorded only after both walks have seen this revision.
  revision_ = project.revision();
  return floors_changed || config_changed;
}

} // namespace plantora::document
