#pragma once
// The preview area kept between frames: painted once into a retained layer and shown as one
// picture until something it shows changes (the floor's drawn elements, the rooms of its
// configuration, the readings, the area). Large floors would otherwise cost a full repaint in
// every frame while the window is open.

#include "ui/paint/layer_cache.hpp"
#include "ui/preview/preview_area.hpp"

#include <cstdint>
#include <vector>

namespace plantora::ui {

// The layer slot of the preview: after the canvas's and the minimap's (ui/canvas/layer_split.hpp).
inline constexpr int PREVIEW_LAYER = 4;

// What the preview area shows, as a key: equal keys paint equal pictures over the same area.
// `readings` is read under the table's lock; it is ignored without a configuration floor.
std::uint64_t preview_area_key(const document::Floor& floor,
                               std::span<const drawing::Element* const> visible,
                               const document::FloorConfig* floor_config,
                               const std::map<std::string, preview::RoomReadings>& readings);

class RetainedPreviewArea {
public:
  // Paints what `paint_preview_area` paints: through layer PREVIEW_LAYER of `layers`, or, with
  // none, straight onto `target`. The readings table is locked once, only with a configuration
  // floor, and only while the key and the boxes' lines are taken from it.
  void paint(Painter& target, LayerCache* layers, const ScreenRect& area,
             const document::Floor& floor, const document::FloorConfig* floor_config,
             preview::SensorValues& values);

private:
  void collect_visible(const document::Floor& floor);

  std::vector<std::uint64_t> shown_layers_;
  std::vector<const drawing::Element*> visible_;
  std::vector<RoomBox> boxes_;
  std::size_t box_count_ = 0;
  PreviewScratch scratch_;
};

} // namespace plantora::ui
