#pragma once
// Everything the canvas remembers between frames.

#include "drawing/shape.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace plantora::ui {

enum class DragMode : std::uint8_t { Idle, Drawing, Moving, Resizing, Rotating };

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vec2&) const = default;
};

struct ScreenRect {
  Vec2 min;
  Vec2 max;
  bool operator==(const ScreenRect&) const = default;
};

// 0..7 resize handles (top-left, top-right, bottom-left, bottom-right, top, bottom, left, right),
// 8 the rotate handle, 9 none.
inline constexpr std::uint8_t HANDLE_ROTATE = 8;
inline constexpr std::uint8_t HANDLE_NONE = 9;

struct CanvasState {
  std::optional<std::string> selected_id;
  std::unordered_set<std::string> selected_ids;
  std::vector<drawing::Point2> polygon_points;
  std::vector<drawing::Point2> bezier_points;
  bool drawing_polygon = false;
  bool drawing_bezier = false;
  DragMode drag_mode = DragMode::Idle;
  std::uint8_t active_handle = HANDLE_NONE;
  std::optional<Vec2> drag_start;
  std::optional<drawing::Element> drag_original;
  Vec2 pan;
  float zoom = 1.0f;
  float scale = 1.0f;
  Vec2 origin;
  std::optional<ScreenRect> canvas_rect;
  bool show_minimap = true;
  float minimap_size = 150.0f;
  // The background picture (texture, path, size) joins with the files work.

  // Keeps the primary a member of the set; `additive` toggles membership (Shift+click).
  void select(const std::string& id, bool additive);
};

}  // namespace plantora::ui
