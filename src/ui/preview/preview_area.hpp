#pragma once
// The Live Preview's drawing area: the current floor fitted into it, unrotated, and one box of
// readings per room of the floor's configuration.

#include "document/config.hpp"
#include "document/floor.hpp"
#include "preview/fetch_run.hpp"
#include "ui/paint/painter.hpp"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace plantora::ui {

struct BoxLine {
  std::string text;
  Rgba color;
  bool operator==(const BoxLine&) const = default;
};

// "21.5C": one digit after the point, the unit right after it.
std::string format_reading_value(double value);

// The room's name, then a line per configured sensor; `readings` is the room's entry of the
// table, or none when the room was never fetched.
std::vector<BoxLine> room_box_lines(const document::RoomConfig& room,
                                    const preview::RoomReadings* readings);
// The same into `out`, reusing its strings.
void room_box_lines(const document::RoomConfig& room, const preview::RoomReadings* readings,
                    std::vector<BoxLine>& out);

inline constexpr float ROOM_BOX_WIDTH = 130.0f;
inline float room_box_height(std::size_t lines) {
  return 14.0f * static_cast<float>(lines) + 12.0f;
}

// The floor's view box fitted into the area with a margin of 20 on every side, centred.
struct PreviewFit {
  Vec2 origin;
  float scale = 1.0f;
  Vec2 box_size;
  Vec2 at(float x, float y) const { return {origin.x + x * scale, origin.y + y * scale}; }
};
PreviewFit fit_preview(const ScreenRect& area, const document::Floor& floor);

// Buffers of one painting, kept by callers that paint often.
struct PreviewScratch {
  std::vector<Vec2> points;
  std::vector<float> xy;
  std::vector<std::uint32_t> triangles;
};

// The background, the view box outline and `visible` (the floor's visible elements in order).
void paint_preview_floor(Painter& painter, const ScreenRect& area, const PreviewFit& fit,
                         std::span<const drawing::Element* const> visible, PreviewScratch& scratch);

struct RoomBox {
  Vec2 center; // the drawn room centre
  std::vector<BoxLine> lines;
};
// The boxes of every room of `floor_config` in map order into the first entries of `boxes`
// (reusing them); returns how many. `readings` are that floor's; the caller holds the readings
// table's lock.
std::size_t room_boxes(const document::FloorConfig& floor_config,
                       const preview::FloorReadings& readings, const PreviewFit& fit,
                       std::vector<RoomBox>& boxes);
void paint_room_boxes(Painter& painter, std::span<const RoomBox> boxes);

// `floor_config` is the first configuration floor with the floor's id, if any; the readings
// table is locked while the boxes' lines are looked up.
void paint_preview_area(Painter& painter, const ScreenRect& area, const document::Floor& floor,
                        const document::FloorConfig* floor_config, preview::SensorValues& values);

} // namespace plantora::ui
