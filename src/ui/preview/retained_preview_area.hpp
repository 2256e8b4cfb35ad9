#pragma once
// The preview area kept between frames in retained layers, shown as pictures until something
// they show changes. The floor (background, view box, elements) is one layer; the room boxes are
// split into a few bands of consecutive rooms, each a transparent layer over the ones before, so
// a reading that arrives repaints only the band of its room and the order of painting holds.

#include "ui/paint/layer_cache.hpp"
#include "ui/preview/preview_area.hpp"

#include <cstdint>
#include <vector>

namespace plantora::ui {

// The layer slots of the preview: after the canvas's and the minimap's (ui/canvas/layer_split.hpp).
inline constexpr int PREVIEW_LAYER = 4;         // background, view box and elements
inline constexpr int PREVIEW_BOX_LAYERS = 5;    // the first band of room boxes
inline constexpr int PREVIEW_MAX_BOX_BANDS = 8; // slots 5 to 12

// How rooms are split into bands. Every band is a picture of the whole area (a 900 x 650 window
// holds nine of 2.3 MB at most), so few rooms get few bands: one per `min_rooms_per_band` rooms
// started, at most `max_bands`. Eight bands bring a reading on a floor of 10,000 rooms down to
// repainting 1,250 boxes; more would halve that again for twice the pictures.
struct BoxBanding {
  std::size_t max_bands = PREVIEW_MAX_BOX_BANDS;
  std::size_t min_rooms_per_band = 128;
};
std::size_t box_band_count(std::size_t rooms, const BoxBanding& banding);

using RoomMap = std::map<std::string, document::RoomConfig>;

// A run of consecutive rooms of the configuration floor in map order, with the key of what its
// boxes show: equal keys paint equal pictures over the same area.
struct BoxBand {
  RoomMap::const_iterator begin;
  std::size_t first = 0; // index of `begin` in the room map
  std::size_t count = 0;
  std::uint64_t key = 0;
};
// Splits the rooms of `floor_config` into `band_count` bands of near-equal size, each keyed by
// the fit and its own rooms and their readings only. `readings` are that floor's; the caller
// holds the readings table's lock.
void box_bands(const document::FloorConfig& floor_config, const preview::FloorReadings& readings,
               const PreviewFit& fit, std::size_t band_count, std::vector<BoxBand>& out);

// The key of the floor layer: the view box and what the preview paints of `visible`.
std::uint64_t preview_floor_key(const document::Floor& floor,
                                std::span<const drawing::Element* const> visible);

class RetainedPreviewArea {
public:
  explicit RetainedPreviewArea(BoxBanding banding = {});

  // Paints what `paint_preview_area` paints: through the preview's layers of `layers`, or, with
  // none, straight onto `target`. The readings table is locked once, only with a configuration
  // floor, and only while the keys and the lines of the bands to repaint are taken from it.
  void paint(Painter& target, LayerCache* layers, const ScreenRect& area,
             const document::Floor& floor, const document::FloorConfig* floor_config,
             preview::SensorValues& values);

private:
  void collect_visible(const document::Floor& floor);

  BoxBanding banding_;
  std::vector<std::uint64_t> shown_layers_;
  std::vector<const drawing::Element*> visible_;
  std::vector<BoxBand> bands_;
  std::vector<RoomBox> boxes_; // by room index; current only for the bands repainted this frame
  PreviewScratch scratch_;
};

} // namespace plantora::ui
