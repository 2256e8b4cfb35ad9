/*
 * Paints the Live Preview. fit_preview maps the floor's view box into the area,
 * paint_preview_floor draws the background and every visible element through that mapping, and the
 * room boxes of readings go on top. room_boxes builds each room's text lines into reused buffers
 * while the caller holds the readings lock, so paint_room_boxes can draw them after the lock is
 * released. paint_preview_area runs this sequence with fresh buffers for a single painting.
 */
#include "ui/preview/preview_area.hpp"

#include "drawing/triangulate.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace plantora::ui {

namespace {

// Colours are unmultiplied RGBA, as Painter expects. Only BOX_FILL is translucent, so the floor
// shows faintly through the room boxes.
constexpr Rgba BACKGROUND{10, 10, 20, 255};
constexpr Rgba VIEWBOX_OUTLINE{60, 60, 100, 255};
constexpr Rgba DEFAULT_FILL{30, 30, 58, 255};
constexpr Rgba DEFAULT_STROKE{74, 74, 122, 255};
constexpr Rgba ROOM_NAME{200, 200, 255, 255};
constexpr Rgba READING{150, 200, 150, 255};
constexpr Rgba FAILED{255, 150, 150, 255};
constexpr Rgba NO_READING{150, 150, 150, 255};
constexpr Rgba NEVER_FETCHED{100, 100, 100, 255};
constexpr Rgba BOX_FILL{20, 20, 40, 220};
constexpr Rgba BOX_OUTLINE{80, 80, 120, 255};
// Gap in screen pixels kept between the area's edges and the fitted view box.
constexpr float MARGIN = 20.0f;

// An element colour left unset falls back to the given default.
Rgba rgba(const std::optional<drawing::Color>& c, Rgba fallback) {
  return c ? Rgba{c->r, c->g, c->b, c->a} : fallback;
}

// Line `n` of `out`, grown as needed; its string keeps its capacity.
BoxLine& line_at(std::vector<BoxLine>& out, std::size_t n) {
  // The vector only grows here, so a slot used again keeps its string's buffer. room_box_lines
  // trims the tail afterwards.
  if (out.size() <= n)
    out.resize(n + 1);
  return out[n];
}

void set_line(std::vector<BoxLine>& out, std::size_t n, Rgba color, std::string_view a,
              std::string_view b = {}, std::string_view c = {}) {
  BoxLine& line = line_at(out, n);
  // assign and append write into the existing string, reusing its capacity.
  line.text.assign(a);
  line.text.append(b);
  line.text.append(c);
  line.color = color;
}

} // namespace

// NaN and the infinities are spelled out. Finite values get one decimal, so 21.46 gives "21.5".
std::string format_reading_value(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // 400 bytes holds the longest fixed form of a double: about 309 integer digits plus sign, point
  // and one decimal.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

void room_box_lines(const document::RoomConfig& room, const preview::RoomReadings* readings,
                    std::vector<BoxLine>& out) {
  std::size_t n = 0;
  set_line(out, n++, ROOM_NAME, room.name);
  for (const auto& [key, sensor] : room.sensors) {
    // For a room never fetched, every sensor shows "--" with its configured unit.
    if (!readings) {
      set_line(out, n++, NEVER_FETCHED, key, ": --", sensor.unit);
      continue;
    }
    const auto it = readings->find(key);
    // A value wins over an error. A reading with neither, or a sensor absent from the readings,
    // shows "--" without a unit.
    if (it != readings->end() && it->second.value)
      set_line(out, n++, READING, key, ": " + format_reading_value(*it->second.value),
               it->second.unit);
    else if (it != readings->end() && it->second.error)
      set_line(out, n++, FAILED, key, ": ", *it->second.error);
    else
      set_line(out, n++, NO_READING, key, ": --");
  }
  // Drops lines left over from an earlier, longer use of `out`.
  out.resize(n);
}

std::vector<BoxLine> room_box_lines(const document::RoomConfig& room,
                                    const preview::RoomReadings* readings) {
  std::vector<BoxLine> lines;
  // One line per sensor, plus the name line.
  lines.reserve(room.sensors.size() + 1);
  room_box_lines(room, readings, lines);
  return lines;
}

PreviewFit fit_preview(const ScreenRect& area, const document::Floor& floor) {
  // For example, a 440x340 area and a 1000x500 view box give an inner size of 400x300 and a scale
  // of min(0.4, 0.6) = 0.4. The box is then 400x200, and its origin is area.min + (20, 70),
  // centred vertically.
  const Vec2 inner{area.width() - 2 * MARGIN, area.height() - 2 * MARGIN};
  PreviewFit fit;
  fit.scale = std::min(inner.x / floor.viewbox_width, inner.y / floor.viewbox_height);
  fit.box_size = {floor.viewbox_width * fit.scale, floor.viewbox_height * fit.scale};
  fit.origin = area.min + Vec2{MARGIN, MARGIN} + (inner - fit.box_size) * 0.5f;
  return fit;
}

void paint_preview_floor(Painter& painter, const ScreenRect& area, const PreviewFit& fit,
                         std::span<const drawing::Element* const> visible,
                         PreviewScratch& scratch) {
  // The whole area is cleared first; the outline marks the fitted view box.
  painter.rect_filled(area, 0.0f, BACKGROUND);
  painter.rect_stroke({fit.origin, fit.origin + fit.box_size}, 0.0f, 1.0f, VIEWBOX_OUTLINE);
  for (const drawing::Element* e : visible) {
    const Rgba fill = rgba(e->style.fill, DEFAULT_FILL);
    const Rgba stroke = rgba(e->style.stroke, DEFAULT_STROKE);
    const float width = e->style.stroke_width;
    // Rects map both corners through the uniform scale. stroke_width is used as is, without
    // fit.scale.
    if (const auto* r = std::get_if<drawing::Rect>(&e->shape.kind)) {
      const ScreenRect s{fit.at(r->x, r->y), fit.at(r->x + r->width, r->y + r->height)};
      painter.rect_filled(s, 0.0f, fill);
      painter.rect_stroke(s, 0.0f, width, stroke);
    } else if (const auto* p = std::get_if<drawing::Polygon>(&e->shape.kind)) {
      // Polygons with fewer than three points are skipped entirely, outline included.
      if (p->points.size() < 3)
        continue;
      // The scratch buffers are cleared rather than freed, so repeated paints reuse their memory.
      scratch.points.clear();
      scratch.xy.clear();
      for (const drawing::Point2& q : p->points) {
        scratch.points.push_back(fit.at(q.x, q.y));
        // triangulate gets the mapped points as flat x, y pairs in the same order, so its
        // triangles pair with scratch.points.
        scratch.xy.push_back(scratch.points.back().x);
        scratch.xy.push_back(scratch.points.back().y);
      }
      drawing::triangulate(scratch.xy, scratch.triangles);
      painter.triangles_filled(scratch.points, scratch.triangles, fill);
      // The fill goes first and the outline on top, closed back to the first point.
      painter.polyline(scratch.points, true, width, stroke);
    } else if (const auto* l = std::get_if<drawing::Line>(&e->shape.kind)) {
      painter.line(fit.at(l->start.x, l->start.y), fit.at(l->end.x, l->end.y), width, stroke);
    }
  }
}

std::size_t room_boxes(const document::FloorConfig& floor_config,
                       const preview::FloorReadings& readings, const PreviewFit& fit,
                       std::vector<RoomBox>& boxes) {
  std::size_t n = 0;
  for (const auto& [key, room] : floor_config.rooms) {
    // `boxes` only grows here; entries past the returned count are left as they were.
    if (boxes.size() <= n)
      boxes.resize(n + 1);
    RoomBox& box = boxes[n++];
    const auto found = readings.find(key);
    // A room missing from the readings gets nullptr, which shows it as never fetched.
    room_box_lines(room, found == readings.end() ? nullptr : &found->second, box.lines);
    box.center = fit.at(room.center_x, room.center_y);
  }
  return n;
}

void paint_room_boxes(Painter& painter, std::span<const RoomBox> boxes) {
  for (const RoomBox& b : boxes) {
    const Vec2 c = b.center;
    // Boxes are 130 wide, centred on the mapped room centre, and 14 per line plus 12 high, so 3
    // lines give 54.
    const float h = room_box_height(b.lines.size());
    const ScreenRect box{{c.x - ROOM_BOX_WIDTH / 2, c.y - h / 2},
                         {c.x + ROOM_BOX_WIDTH / 2, c.y + h / 2}};
    painter.rect_filled(box, 4.0f, BOX_FILL);
    painter.rect_stroke(box, 4.0f, 1.0f, BOX_OUTLINE);
    // Line i is centred 13 + 14i below the box top: 13, 27 and 41 for three lines. The name uses
    // size 13 and the sensors 11.
    for (std::size_t i = 0; i < b.lines.size(); ++i)
      painter.text_centered({c.x, box.min.y + 13.0f + 14.0f * static_cast<float>(i)},
                            i == 0 ? 13.0f : 11.0f, b.lines[i].color, b.lines[i].text);
  }
}

void paint_preview_area(Painter& painter, const ScreenRect& area, const document::Floor& floor,
                        const document::FloorConfig* floor_config, preview::SensorValues& values) {
  const PreviewFit fit = fit_preview(area, floor);
  // A fresh scratch is made per call. Callers that paint often keep their own and call the parts
  // directly.
  PreviewScratch scratch;
  paint_preview_floor(painter, area, fit, floor.visible_elements(), scratch);
  if (!floor_config)
    return;
  std::vector<RoomBox> boxes;
  {
    // The lock covers only turning readings into box lines; painting happens after it is released.
    std::lock_guard lock(values.mutex);
    // Trims boxes to the rooms just built.
    boxes.resize(room_boxes(*floor_config, values.of_floor(floor_config->id), fit, boxes));
  }
  paint_room_boxes(painter, boxes);
}

} // namespace plantora::ui
