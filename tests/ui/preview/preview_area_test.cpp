/*
 * Checks the preview's room-box text lines and the painted preview area against values worked out
 * by hand, through the operations a recording painter keeps. `room_box_lines` turns a room
 * configuration and optional readings into coloured lines, and `paint_preview_area` fits a floor
 * into a screen rectangle and adds room boxes only when a configuration floor is given.
 */
#include "ui/preview/preview_area.hpp"

#include "ui/paint/recording_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace plantora::ui {
namespace {

// Builds a sensor configuration with only its unit set, so the three sensors of the room differ by
// unit alone.
document::SensorConfig sensor(std::string unit) {
  document::SensorConfig s;
  s.unit = std::move(unit);
  return s;
}

TEST(PreviewBoxes, Lines) {
  document::RoomConfig room{
      "Kitchen",
      100,
      50,
      {{"co2", sensor("ppm")}, {"humidity", sensor("%")}, {"temperature", sensor("C")}}};
  // With no readings at all, each sensor line shows "--" with its unit appended, in a darker grey
  // (100) than a missing sensor gets when readings exist (150).
  const std::vector<BoxLine> never = room_box_lines(room, nullptr);
  ASSERT_EQ(never.size(), 4u);
  EXPECT_EQ(never[0], (BoxLine{"Kitchen", {200, 200, 255, 255}}));
  EXPECT_EQ(never[1], (BoxLine{"co2: --ppm", {100, 100, 100, 255}}));

  preview::RoomReadings readings;
  readings["temperature"] = preview::SensorValue::reading(21.456, "C");
  readings["humidity"] = preview::SensorValue::failure("Timeout", "%");
  const std::vector<BoxLine> lines = room_box_lines(room, &readings);
  // When readings exist but lack co2, the line drops the unit; a failure shows its message in red,
  // and a reading is rounded to one decimal, 21.456 to 21.5, with its unit appended.
  EXPECT_EQ(lines[1], (BoxLine{"co2: --", {150, 150, 150, 255}}));
  EXPECT_EQ(lines[2], (BoxLine{"humidity: Timeout", {255, 150, 150, 255}}));
  EXPECT_EQ(lines[3], (BoxLine{"temperature: 21.5C", {150, 200, 150, 255}}));

  // Rounding keeps the sign of -0.04, large values are written out without an exponent, and one
  // line of text gives a box 26 high.
  EXPECT_EQ(format_reading_value(-0.04), "-0.0");
  EXPECT_EQ(format_reading_value(1e20), "100000000000000000000.0");
  EXPECT_EQ(format_reading_value(NAN), "NaN");
  EXPECT_EQ(room_box_height(1), 26.0f);
}

TEST(PreviewArea, FitsTheFloorAndDrawsBoxes) {
  document::Floor floor("ground", "Ground");
  floor.viewbox_width = 400;
  floor.viewbox_height = 100;
  drawing::Element rect;
  rect.id = "room_1";
  rect.shape.kind = drawing::Rect{10, 10, 100, 50};
  rect.rotation = 45; // drawn unrotated
  floor.add_element(rect);
  drawing::Element two;
  two.id = "p";
  two.shape.kind = drawing::Polygon{{{0, 0}, {5, 5}}};
  floor.add_element(two);
  drawing::Element path;
  path.id = "q";
  path.shape.kind = drawing::Path{};
  floor.add_element(path);

  document::FloorConfig config{"ground", "Ground", "", {{"room_1", {"Hall", 60, 35, {}}}}};
  preview::SensorValues values;
  RecordingPainter painter;
  // 840 x 240 area: inner 800 x 200, scale 2, no centring offset.
  paint_preview_area(painter, {{0, 0}, {840, 240}}, floor, &config, values);
  ASSERT_EQ(painter.ops.size(), 7u);
  EXPECT_EQ(painter.ops[0].kind, PaintKind::RectFilled);
  EXPECT_EQ(painter.ops[1].points, (std::vector<Vec2>{{20, 20}, {820, 220}}));
  // The floor's rectangle at (10, 10) size 100 x 50 scales by 2 and shifts by the 20 margin:
  // (10·2+20, 10·2+20) = (40, 40) to (110·2+20, 60·2+20) = (240, 140).
  EXPECT_EQ(painter.ops[2].points, (std::vector<Vec2>{{40, 40}, {240, 140}}));
  EXPECT_EQ(painter.ops[2].color, (Rgba{30, 30, 58, 255}));
  EXPECT_EQ(painter.ops[3].color, (Rgba{74, 74, 122, 255}));
  // The room box, height 26 around the drawn centre (140, 90).
  EXPECT_EQ(painter.ops[4].points, (std::vector<Vec2>{{75, 77}, {205, 103}}));
  EXPECT_EQ(painter.ops[4].color, (Rgba{20, 20, 40, 220}));
  EXPECT_EQ(painter.ops[4].radius, 4.0f);
  // The text's radius is half the box height, 26 / 2 = 13, and it sits on the room centre (60, 35)
  // mapped to (60·2+20, 35·2+20) = (140, 90).
  EXPECT_EQ(painter.ops[6].text, "Hall");
  EXPECT_EQ(painter.ops[6].points[0], (Vec2{140, 90}));
  EXPECT_EQ(painter.ops[6].radius, 13.0f);

  painter.ops.clear();
  // Without a configuration floor only the first four operations stay, so the room box accounts
  // for the other three.
  paint_preview_area(painter, {{0, 0}, {840, 240}}, floor, nullptr, values);
  EXPECT_EQ(painter.ops.size(), 4u); // no configuration floor: no boxes
}

} // namespace
} // namespace plantora::ui
