/*
 * Works out where the eight resize handles and the rotate handle of a selected rectangle sit on
 * the screen, for a view given as a scale and an origin. An unrotated rectangle takes its handles
 * straight from its own x, y, width and height. A rotated one takes its corners from the element's
 * rotated corners, and its edge midpoints from bounding-box midpoints turned about the shape's
 * centre. Both paths fill the handles in the same order. is_rotated chooses the path, and
 * rotate_about is also used to test hits in the select tool.
 */
#include "ui/canvas/handles.hpp"

#include <cmath>

namespace plantora::ui {

bool is_rotated(float rotation) {
  // The test is a negated less-than, so a NaN rotation counts as rotated and takes the rotated
  // path.
  return !(std::fabs(rotation) < ROTATION_EPSILON);
}

drawing::Point2 rotate_about(drawing::Point2 p, drawing::Point2 c, float rotation) {
  const float s = std::sin(rotation);
  const float k = std::cos(rotation);
  const float dx = p.x - c.x;
  const float dy = p.y - c.y;
  // Example: p = (1, 0), c = (0, 0) and rotation = pi/2 give (0, 1), which on a y-down screen lies
  // below c.
  return {c.x + dx * k - dy * s, c.y + dx * s + dy * k};
}

RectHandles rect_handles(const drawing::Element& element, const drawing::Rect& r, float scale,
                         Vec2 origin) {
  auto screen = [&](drawing::Point2 p) {
    return Vec2{origin.x + p.x * scale, origin.y + p.y * scale};
  };
  RectHandles h;
  h.rotated = is_rotated(element.rotation);
  if (!h.rotated) {
    const float left = origin.x + r.x * scale;
    const float right = origin.x + (r.x + r.width) * scale;
    const float top = origin.y + r.y * scale;
    const float bottom = origin.y + (r.y + r.height) * scale;
    const float mid_x = (left + right) / 2.0f;
    const float mid_y = (top + bottom) / 2.0f;
    h.resize = {Vec2{left, top},  Vec2{right, top},    Vec2{left, bottom}, Vec2{right, bottom},
                Vec2{mid_x, top}, Vec2{mid_x, bottom}, Vec2{left, mid_y},  Vec2{right, mid_y}};
    h.top_mid = {mid_x, top};
    h.rotate = {mid_x, top - ROTATE_HANDLE_OFFSET};
    return h;
  }
  // The bounding box and the centre are in floor units, so midpoints are turned about the centre
  // before they are mapped to the screen.
  const drawing::BoundingBox box = element.shape.bounding_box();
  const drawing::Point2 c = element.shape.center();
  const auto corners = element.rotated_corners(); // top-left, top-right, bottom-right, bottom-left
  auto turned = [&](float x, float y) { return screen(rotate_about({x, y}, c, element.rotation)); };
  const float mid_x = (box.min.x + box.max.x) / 2.0f;
  const float mid_y = (box.min.y + box.max.y) / 2.0f;
  // corners[3] (bottom-left) comes before corners[2] (bottom-right) so that both paths follow the
  // same resize handle order.
  h.resize = {screen(corners[0]),       screen(corners[1]),       screen(corners[3]),
              screen(corners[2]),       turned(mid_x, box.min.y), turned(mid_x, box.max.y),
              turned(box.min.x, mid_y), turned(box.max.x, mid_y)};
  h.top_mid = h.resize[4];
  // The offset is in pixels and is divided by scale to give floor units before the turn. At scale
  // 2, 25 pixels become 12.5 units above the box top, which again lands 25 pixels off on the
  // screen.
  h.rotate = turned(mid_x, box.min.y - ROTATE_HANDLE_OFFSET / scale);
  return h;
}

} // namespace plantora::ui
