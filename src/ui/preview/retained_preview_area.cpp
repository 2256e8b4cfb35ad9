#include "ui/preview/retained_preview_area.hpp"

#include "document/change_detector.hpp"
#include "ui/canvas/layer_split.hpp"

#include <algorithm>
#include <bit>
#include <mutex>
#include <variant>

namespace plantora::ui {

static_assert(PREVIEW_LAYER > LAYER_MINIMAP_ABOVE, "the preview's layer is its own");

namespace {

using Key = document::Fingerprint;

void add_f(Key& k, float v) {
  k.add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v)));
}
void add_v(Key& k, float x, float y) {
  k.add((static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32) |
        std::bit_cast<std::uint32_t>(y));
}

void add_point(Key& k, drawing::Point2 p) {
  add_v(k, p.x, p.y);
}

void add_color(Key& k, const std::optional<drawing::Color>& c) {
  k.add(c ? (std::uint64_t{1} << 32) | (std::uint64_t{c->r} << 24) | (std::uint64_t{c->g} << 16) |
                (std::uint64_t{c->b} << 8) | c->a
          : 0u);
}

// Only what the preview paints of an element: no name, rotation or path.
void add_element(Key& k, const drawing::Element& e) {
  if (std::holds_alternative<drawing::Path>(e.shape.kind))
    return;
  k.add(static_cast<std::uint64_t>(e.shape.kind.index()));
  add_color(k, e.style.fill);
  add_color(k, e.style.stroke);
  add_f(k, e.style.stroke_width);
  if (const auto* r = std::get_if<drawing::Rect>(&e.shape.kind)) {
    add_v(k, r->x, r->y);
    add_v(k, r->width, r->height);
  } else if (const auto* p = std::get_if<drawing::Polygon>(&e.shape.kind)) {
    k.add(static_cast<std::uint64_t>(p->points.size()));
    for (drawing::Point2 q : p->points)
      add_point(k, q);
  } else if (const auto* l = std::get_if<drawing::Line>(&e.shape.kind)) {
    add_point(k, l->start);
    add_point(k, l->end);
  }
}

void add_rooms(Key& k, const document::FloorConfig& floor_config) {
  k.add(static_cast<std::uint64_t>(floor_config.rooms.size()));
  for (const auto& [key, room] : floor_config.rooms) {
    k.add(key);
    k.add(room.name);
    add_v(k, room.center_x, room.center_y);
    k.add(static_cast<std::uint64_t>(room.sensors.size()));
    for (const auto& [sensor_key, sensor] : room.sensors) {
      k.add(sensor_key);
      k.add(sensor.unit);
    }
  }
}

void add_readings(Key& k, const std::map<std::string, preview::RoomReadings>& readings) {
  k.add(static_cast<std::uint64_t>(readings.size()));
  for (const auto& [room_key, room] : readings) {
    k.add(room_key);
    k.add(static_cast<std::uint64_t>(room.size()));
    for (const auto& [sensor_key, v] : room) {
      k.add(sensor_key);
      k.add(v.value ? std::bit_cast<std::uint64_t>(*v.value) : 0u);
      k.add(static_cast<std::uint64_t>(v.value.has_value()) |
            (static_cast<std::uint64_t>(v.error.has_value()) << 1));
      if (v.error)
        k.add(*v.error);
      k.add(v.unit);
    }
  }
}

} // namespace

std::uint64_t preview_area_key(const document::Floor& floor,
                               std::span<const drawing::Element* const> visible,
                               const document::FloorConfig* floor_config,
                               const std::map<std::string, preview::RoomReadings>& readings) {
  Key k;
  add_v(k, floor.viewbox_width, floor.viewbox_height);
  k.add(static_cast<std::uint64_t>(visible.size()));
  for (const drawing::Element* e : visible)
    add_element(k, *e);
  k.add(static_cast<std::uint64_t>(floor_config != nullptr));
  if (floor_config) {
    add_rooms(k, *floor_config);
    add_readings(k, readings);
  }
  return k.value();
}

// As Floor::visible_elements, into a buffer kept between frames.
void RetainedPreviewArea::collect_visible(const document::Floor& floor) {
  shown_layers_.clear();
  for (const drawing::Layer& layer : floor.layers)
    if (layer.visible)
      shown_layers_.push_back(layer.id);
  visible_.clear();
  for (const drawing::Element& e : floor.elements)
    if (e.visible &&
        std::find(shown_layers_.begin(), shown_layers_.end(), e.layer_id) != shown_layers_.end())
      visible_.push_back(&e);
}

void RetainedPreviewArea::paint(Painter& target, LayerCache* layers, const ScreenRect& area,
                                const document::Floor& floor,
                                const document::FloorConfig* floor_config,
                                preview::SensorValues& values) {
  collect_visible(floor);
  const PreviewFit fit = fit_preview(area, floor);
  std::uint64_t key = 0;
  box_count_ = 0;
  // The key before the boxes: a layer that still holds spares building their lines.
  auto boxes_needed = [&](const std::map<std::string, preview::RoomReadings>& readings) {
    if (layers == nullptr)
      return true;
    key = preview_area_key(floor, visible_, floor_config, readings);
    return !layers->holds(PREVIEW_LAYER, area, key);
  };
  if (floor_config) {
    std::lock_guard lock(values.mutex);
    if (boxes_needed(values.rooms))
      box_count_ = room_boxes(*floor_config, values.rooms, fit, boxes_);
  } else {
    static const std::map<std::string, preview::RoomReadings> none;
    boxes_needed(none);
  }
  paint_layer(layers, PREVIEW_LAYER, area, key, target, [&](Painter& p) {
    paint_preview_floor(p, area, fit, visible_, scratch_);
    paint_room_boxes(p, std::span<const RoomBox>(boxes_.data(), box_count_));
  });
}

} // namespace plantora::ui
