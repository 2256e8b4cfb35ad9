#pragma once
// Where the handles of a selected rectangle sit on the screen.

#include "drawing/shape.hpp"
#include "ui/screen_geometry.hpp"

#include <array>

namespace plantora::ui {

inline constexpr float ROTATE_HANDLE_OFFSET = 25.0f; // pixels beyond the top edge
inline constexpr float ROTATE_GRAB_RADIUS = 10.0f;
inline constexpr float RESIZE_GRAB_RADIUS = 12.0f;
inline constexpr float ROTATION_EPSILON = 0.001f; // below this a rotation counts as none

struct RectHandles {
  bool rotated = false;
  // Handles 0..7: top-left, top-right, bottom-left, bottom-right, top, bottom, left, right.
  std::array<Vec2, 8> resize;
  Vec2 top_mid; // where the rotate handle's stem starts
  Vec2 rotate;  // the rotate handle's disc
};

bool is_rotated(float rotation);
// Turns p about c by `rotation` (clockwise on the screen for a positive angle).
drawing::Point2 rotate_about(drawing::Point2 p, drawing::Point2 c, float rotation);

// The handles of `element`'s rectangle `r` under the view (scale, origin).
RectHandles rect_handles(const drawing::Element& element, const drawing::Rect& r, float scale,
                         Vec2 origin);

} // namespace plantora::ui
