/*
 * Paints the live preview through retained layers whose keys are fingerprints of what each layer
 * shows. Each call to `paint` gathers the visible elements, fits the floor into the area and, when
 * there is a configuration floor, locks the readings table, splits the rooms into bands and
 * rebuilds box lines only for bands the cache does not hold under their current key. The `add_`
 * helpers feed float bit patterns, colours and readings into the fingerprints, so a change in
 * anything painted changes a key. The floor layer and then every band layer go through
 * `paint_layer` with their keys. The `visible_`, `bands_` and `boxes_` buffers are kept between
 * frames.
 */
#include "ui/preview/retained_preview_area.hpp"

#include "document/change_detector.hpp"
#include "ui/canvas/layer_split.hpp"

#include <algorithm>
#include <bit>
#include <mutex>
#include <variant>

namespace plantora::ui {

// The floor slot comes after the minimap's, and the band slots after the floor slot, so the bands
// (slot 5 onward) stack over the floor.
static_assert(PREVIEW_LAYER > LAYER_MINIMAP_ABOVE && PREVIEW_BOX_LAYERS > PREVIEW_LAYER,
              "the preview's layers are its own");

namespace {

using Key = document::Fingerprint;

void add_f(Key& k, float v) {
  // The float's bit pattern is hashed, not its value, so 0.0f and -0.0f give different keys.
  k.add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v)));
}
void add_v(Key& k, float x, float y) {
  // Two floats go into one word, x in the high half and y in the low half: x = 1.0f (bits
  // 0x3F800000) with y = 0.0f gives 0x3F80000000000000, and swapping x and y changes the word.
  k.add((static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32) |
        std::bit_cast<std::uint32_t>(y));
}

void add_point(Key& k, drawing::Point2 p) {
  add_v(k, p.x, p.y);
}

void add_color(Key& k, const std::optional<drawing::Color>& c) {
  // Bit 32 marks a present colour, so a present transparent black adds 1 << 32 and stays apart
  // from no colour, which adds 0; r, g, b and a fill bits 31 to 0.
  k.add(c ? (std::uint64_t{1} << 32) | (std::uint64_t{c->r} << 24) | (std::uint64_t{c->g} << 16) |
                (std::uint64_t{c->b} << 8) | c->a
          : 0u);
}

// Only what the preview paints of an element: no name, rotation or path.
void add_element(Key& k, const drawing::Element& e) {
  // A path adds nothing, not even its kind index, so paths reach the floor key only through the
  // visible count.
  if (std::holds_alternative<drawing::Path>(e.shape.kind))
    return;
  // The kind index keeps shapes of different kinds with the same coordinates apart, such as a line
  // and a rectangle built from the same four floats.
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

void add_room(Key& k, const std::string& key, const document::RoomConfig& room) {
  k.add(key);
  k.add(room.name);
  add_v(k, room.center_x, room.center_y);
  // The sensor count comes before the sensors, so where one room's sensors end cannot shift
  // unnoticed into the next room's data.
  k.add(static_cast<std::uint64_t>(room.sensors.size()));
  for (const auto& [sensor_key, sensor] : room.sensors) {
    k.add(sensor_key);
    k.add(sensor.unit);
  }
}

void add_room_readings(Key& k, const preview::RoomReadings& room) {
  k.add(static_cast<std::uint64_t>(room.size()));
  for (const auto& [sensor_key, v] : room) {
    k.add(sensor_key);
    // An absent value adds 0, as a value whose 64 bits are all zero would; the flag word that
    // follows tells them apart (bit 0 value present, bit 1 error present).
    k.add(v.value ? std::bit_cast<std::uint64_t>(*v.value) : 0u);
    k.add(static_cast<std::uint64_t>(v.value.has_value()) |
          (static_cast<std::uint64_t>(v.error.has_value()) << 1));
    if (v.error)
      k.add(*v.error);
    k.add(v.unit);
  }
}

} // namespace

std::size_t box_band_count(std::size_t rooms, const BoxBanding& banding) {
  // A minimum of 0 is taken as 1, so the division below never divides by zero.
  const std::size_t per_band = std::max<std::size_t>(banding.min_rooms_per_band, 1);
  // Never more bands than the preview has slots for.
  const std::size_t most =
      std::clamp<std::size_t>(banding.max_bands, 1, std::size_t{PREVIEW_MAX_BOX_BANDS});
  // One band for every `per_band` rooms started, capped: 300 rooms at 128 per band give 2 + 1 = 3
  // bands, 10,000 rooms give 79, capped at 8 by default, and 0 rooms give 0 bands.
  return std::min(rooms / per_band + (rooms % per_band != 0), most);
}

void box_bands(const document::FloorConfig& floor_config, const preview::FloorReadings& readings,
               const PreviewFit& fit, std::size_t band_count, std::vector<BoxBand>& out) {
  out.clear();
  const std::size_t n = floor_config.rooms.size();
  // With no rooms or no bands `out` stays empty, so no box layer is painted.
  if (n == 0 || band_count == 0)
    return;
  // Both maps are in key order: the rooms' entries of the table are found in one walk.
  auto room = floor_config.rooms.begin();
  auto reading = readings.begin();
  std::size_t i = 0;
  for (std::size_t b = 0; b < band_count; ++b) {
    // Integer division keeps bands within one room of each other and ends the last band at n: n =
    // 10 with 3 bands gives ends 3, 6 and 10, so the sizes are 3, 3 and 4.
    const std::size_t end = (b + 1) * n / band_count;
    BoxBand band{room, i, end - i, 0};
    Key k;
    // The fit and the band size go in first, so moving or scaling the area changes every band's
    // key.
    add_v(k, fit.origin.x, fit.origin.y);
    add_f(k, fit.scale);
    k.add(static_cast<std::uint64_t>(band.count));
    for (; i < end; ++i, ++room) {
      add_room(k, room->first, room->second);
      // The reading cursor only moves forward, so the whole walk is linear, and readings for keys
      // with no room are passed over.
      while (reading != readings.end() && reading->first < room->first)
        ++reading;
      const bool fetched = reading != readings.end() && reading->first == room->first;
      // This flag tells a room with no entry in the table apart from one whose entry is empty,
      // since both would otherwise add the same words.
      k.add(static_cast<std::uint64_t>(fetched));
      if (fetched)
        add_room_readings(k, reading->second);
    }
    band.key = k.value();
    out.push_back(band);
  }
}

std::uint64_t preview_floor_key(const document::Floor& floor,
                                std::span<const drawing::Element* const> visible) {
  Key k;
  add_v(k, floor.viewbox_width, floor.viewbox_height);
  k.add(static_cast<std::uint64_t>(visible.size()));
  for (const drawing::Element* e : visible)
    add_element(k, *e);
  return k.value();
}

RetainedPreviewArea::RetainedPreviewArea(BoxBanding banding) : banding_(banding) {}

// As Floor::visible_elements, into a buffer kept between frames.
void RetainedPreviewArea::collect_visible(const document::Floor& floor) {
  // Rebuilt on every call; the linear `find` below costs elements times visible layers.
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
  // Cleared first so that, without a configuration floor, no box layers are painted this frame.
  bands_.clear();
  if (floor_config) {
    // The lock lasts only for this block. The painting below reads `boxes_` and the room map,
    // never the table.
    std::lock_guard lock(values.mutex);
    const std::size_t rooms = floor_config->rooms.size();
    const preview::FloorReadings& readings = values.of_floor(floor_config->id);
    box_bands(*floor_config, readings, fit, box_band_count(rooms, banding_), bands_);
    // `boxes_` only grows, so a smaller floor leaves unused entries past `rooms`.
    if (boxes_.size() < rooms)
      boxes_.resize(rooms);
    // Lines only for the bands whose pictures no longer hold.
    for (std::size_t b = 0; b < bands_.size(); ++b) {
      const BoxBand& band = bands_[b];
      // With no cache every band's lines are rebuilt, because there is nothing to hold a picture.
      if (layers && layers->holds(PREVIEW_BOX_LAYERS + static_cast<int>(b), area, band.key))
        continue;
      auto room = band.begin;
      for (std::size_t i = band.first; i < band.first + band.count; ++i, ++room) {
        // A room with no entry in the table gets null in place of its readings.
        const auto found = readings.find(room->first);
        room_box_lines(room->second, found == readings.end() ? nullptr : &found->second,
                       boxes_[i].lines);
        boxes_[i].center = fit.at(room->second.center_x, room->second.center_y);
      }
    }
  }
  // Without a cache the key is left 0 and the walk over the elements is skipped.
  const std::uint64_t floor_key = layers ? preview_floor_key(floor, visible_) : 0;
  paint_layer(layers, PREVIEW_LAYER, area, floor_key, target,
              [&](Painter& p) { paint_preview_floor(p, area, fit, visible_, scratch_); });
  // Bands are painted after the floor and in index order, so each band lies over the floor and
  // over the bands before it.
  for (std::size_t b = 0; b < bands_.size(); ++b) {
    const BoxBand& band = bands_[b];
    paint_layer(
        layers, PREVIEW_BOX_LAYERS + static_cast<int>(b), area, band.key, target, [&](Painter& p) {
          paint_room_boxes(p, std::span<const RoomBox>(boxes_.data() + band.first, band.count));
        });
  }
}

} // namespace plantora::ui
