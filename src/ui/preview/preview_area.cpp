#include "ui/preview/preview_area.hpp"

#include "drawing/triangulate.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace plantora::ui {

namespace {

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
constexpr float MARGIN = 20.0f;

Rgba rgba(const std::optional<drawing::Color>& c, Rgba fallback) {
  return c ? Rgba{c->r, c->g, c->b, c->a} : fallback;
}

} // namespace

std::string format_reading_value(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

std::vector<BoxLine> room_box_lines(const document::RoomConfig& room,
                                    const preview::RoomReadings* readings) {
  std::vector<BoxLine> lines;
  lines.reserve(room.sensors.size() + 1);
  lines.push_back({room.name, ROOM_NAME});
  for (const auto& [key, sensor] : room.sensors) {
    if (!readings) {
      lines.push_back({key + ": --" + sensor.unit, NEVER_FETCHED});
      continue;
    }
    const auto it = readings->find(key);
    if (it != readings->end() && it->second.value)
      lines.push_back(
          {key + ": " + format_reading_value(*it->second.value) + it->second.unit, READING});
    else if (it != readings->end() && it->second.error)
      lines.push_back({key + ": " + *it->second.error, FAILED});
    else
      lines.push_back({key + ": --", NO_READING});
  }
  return lines;
}

void paint_preview_area(Painter& painter, const ScreenRect& area, const document::Floor& floor,
                        const document::FloorConfig* floor_config, preview::SensorValues& values) {
  painter.rect_filled(area, 0.0f, BACKGROUND);
  const Vec2 inner{area.width() - 2 * MARGIN, area.height() - 2 * MARGIN};
  const float scale = std::min(inner.x / floor.viewbox_width, inner.y / floor.viewbox_height);
  const Vec2 box_size{floor.viewbox_width * scale, floor.viewbox_height * scale};
  const Vec2 origin = area.min + Vec2{MARGIN, MARGIN} + (inner - box_size) * 0.5f;
  auto at = [&](float x, float y) { return Vec2{origin.x + x * scale, origin.y + y * scale}; };
  painter.rect_stroke({origin, origin + box_size}, 0.0f, 1.0f, VIEWBOX_OUTLINE);

  std::vector<Vec2> points;
  std::vector<float> xy;
  std::vector<std::uint32_t> triangles;
  for (const drawing::Element* e : floor.visible_elements()) {
    const Rgba fill = rgba(e->style.fill, DEFAULT_FILL);
    const Rgba stroke = rgba(e->style.stroke, DEFAULT_STROKE);
    const float width = e->style.stroke_width;
    if (const auto* r = std::get_if<drawing::Rect>(&e->shape.kind)) {
      const ScreenRect s{at(r->x, r->y), at(r->x + r->width, r->y + r->height)};
      painter.rect_filled(s, 0.0f, fill);
      painter.rect_stroke(s, 0.0f, width, stroke);
    } else if (const auto* p = std::get_if<drawing::Polygon>(&e->shape.kind)) {
      if (p->points.size() < 3)
        continue;
      points.clear();
      xy.clear();
      for (const drawing::Point2& q : p->points) {
        points.push_back(at(q.x, q.y));
        xy.push_back(points.back().x);
        xy.push_back(points.back().y);
      }
      drawing::triangulate(xy, triangles);
      painter.triangles_filled(points, triangles, fill);
      painter.polyline(points, true, width, stroke);
    } else if (const auto* l = std::get_if<drawing::Line>(&e->shape.kind)) {
      painter.line(at(l->start.x, l->start.y), at(l->end.x, l->end.y), width, stroke);
    }
  }

  if (!floor_config)
    return;
  std::lock_guard lock(values.mutex);
  for (const auto& [key, room] : floor_config->rooms) {
    const auto found = values.rooms.find(key);
    const std::vector<BoxLine> lines =
        room_box_lines(room, found == values.rooms.end() ? nullptr : &found->second);
    const Vec2 c = at(room.center_x, room.center_y);
    const float h = room_box_height(lines.size());
    const ScreenRect box{{c.x - ROOM_BOX_WIDTH / 2, c.y - h / 2},
                         {c.x + ROOM_BOX_WIDTH / 2, c.y + h / 2}};
    painter.rect_filled(box, 4.0f, BOX_FILL);
    painter.rect_stroke(box, 4.0f, 1.0f, BOX_OUTLINE);
    for (std::size_t i = 0; i < lines.size(); ++i)
      painter.text_centered({c.x, box.min.y + 13.0f + 14.0f * static_cast<float>(i)},
                            i == 0 ? 13.0f : 11.0f, lines[i].color, lines[i].text);
  }
}

} // namespace plantora::ui
