#pragma once
// The Live Preview's drawing area: the current floor fitted into it, unrotated, and one box of
// readings per room of the floor's configuration.

#include "document/config.hpp"
#include "document/floor.hpp"
#include "preview/fetch_run.hpp"
#include "ui/paint/painter.hpp"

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

inline constexpr float ROOM_BOX_WIDTH = 130.0f;
inline float room_box_height(std::size_t lines) {
  return 14.0f * static_cast<float>(lines) + 12.0f;
}

// `floor_config` is the first configuration floor with the floor's id, if any; the readings
// table is locked while the boxes are drawn.
void paint_preview_area(Painter& painter, const ScreenRect& area, const document::Floor& floor,
                        const document::FloorConfig* floor_config, preview::SensorValues& values);

} // namespace plantora::ui
