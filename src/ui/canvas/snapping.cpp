#include "ui/canvas/snapping.hpp"

#include "ui/canvas/view_math.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::ui {
namespace {

// Calls `fn` with the first element of each selected id, in floor order.
template <typename Fn>
void for_each_selected(document::Floor& floor, const std::unordered_set<std::string>& ids, Fn fn) {
  std::unordered_set<std::string_view> done;
  for (drawing::Element& e : floor.elements) {
    if (ids.contains(e.id) && done.insert(e.id).second) {
      fn(e);
    }
  }
}

void move_if_finite(drawing::Element& e, float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) {
    return;
  }
  drawing::Shape moved = e.shape;
  moved.translate(dx, dy);
  if (is_finite(moved)) {
    e.shape = std::move(moved);
  }
}

// The first value in list order within SNAP_DISTANCE of `c`.
std::optional<float> first_near(const std::vector<float>& values, float c) {
  for (float v : values) {
    if (std::fabs(c - v) < SNAP_DISTANCE) {
      return v;
    }
  }
  return std::nullopt;
}

} // namespace

void snap_selection_to_grid(document::Floor& floor, const std::unordered_set<std::string>& ids,
                            float grid_size) {
  for_each_selected(floor, ids, [&](drawing::Element& e) {
    const drawing::Point2 min = e.shape.bounding_box().min;
    move_if_finite(e, snap_coordinate(min.x, grid_size) - min.x,
                   snap_coordinate(min.y, grid_size) - min.y);
  });
}

void snap_selection_to_elements(document::Floor& floor,
                                const std::unordered_set<std::string>& ids) {
  // Per axis, the coordinates of the snap points in floor order: left, right, top and bottom edge
  // midpoints and the centre of every visible unselected element.
  std::vector<float> xs;
  std::vector<float> ys;
  for (const drawing::Element* e : floor.visible_elements()) {
    if (ids.contains(e->id)) {
      continue;
    }
    const drawing::BoundingBox b = e->shape.bounding_box();
    const drawing::Point2 c = e->shape.center();
    // Repeats of a value already listed for the same element are left out: they never come first.
    xs.insert(xs.end(), {b.min.x, b.max.x, c.x});
    ys.insert(ys.end(), {c.y, b.min.y, b.max.y});
  }
  if (xs.empty()) {
    return;
  }
  for_each_selected(floor, ids, [&](drawing::Element& e) {
    const drawing::BoundingBox b = e.shape.bounding_box();
    const drawing::Point2 c = e.shape.center();
    const std::array<drawing::Point2, 5> candidates = {
        drawing::Point2{b.min.x, b.min.y}, drawing::Point2{b.max.x, b.min.y},
        drawing::Point2{b.min.x, b.max.y}, drawing::Point2{b.max.x, b.max.y}, c};
    std::optional<float> dx, dy;
    for (const drawing::Point2& cand : candidates) {
      if (!dx) {
        if (auto s = first_near(xs, cand.x)) {
          dx = *s - cand.x;
        }
      }
      if (!dy) {
        if (auto s = first_near(ys, cand.y)) {
          dy = *s - cand.y;
        }
      }
      if (dx && dy) {
        break;
      }
    }
    if (dx || dy) {
      move_if_finite(e, dx.value_or(0.0f), dy.value_or(0.0f));
    }
  });
}

} // namespace plantora::ui
