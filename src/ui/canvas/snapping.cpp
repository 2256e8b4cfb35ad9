#include "ui/canvas/snapping.hpp"

#include "document/element_locks.hpp"
#include "ui/canvas/view_math.hpp"
#include "ui/screen_geometry.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::ui {
namespace {

// Moves the first element of each selected id, in floor order, by what `fn` gives for it, unless
// a lock holds it (a snap is a move too). The floor is taken for writing only for a move.
template <typename Fn>
void snap_each(FloorAccess access, const std::unordered_set<std::string>& ids, Fn fn) {
  const document::Floor& floor = access.read();
  const document::ElementLocks locks(floor);
  std::unordered_set<std::string_view> done;
  for (const drawing::Element& e : floor.elements) {
    if (!ids.contains(e.id) || !done.insert(e.id).second || locks.holds(e)) {
      continue;
    }
    const auto [dx, dy] = fn(e);
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) {
      continue;
    }
    drawing::Shape moved = e.shape;
    moved.translate(dx, dy);
    if (is_finite(moved)) {
      access.write(e).shape = std::move(moved);
    }
  }
}

// The snap coordinates of one axis, answering "the first value in list order within
// SNAP_DISTANCE of c" in logarithmic time: values sorted, with a sparse table of the smallest list
// position over every power-of-two run of them.
class SnapAxis {
public:
  explicit SnapAxis(const std::vector<float>& in_list_order) {
    for (std::uint32_t i = 0; i < in_list_order.size(); ++i) {
      if (!std::isnan(in_list_order[i])) {
        sorted_.push_back({in_list_order[i], i});
      }
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Entry& a, const Entry& b) { return a.value < b.value; });
    const std::size_t n = sorted_.size();
    if (n == 0) {
      return;
    }
    std::vector<std::uint32_t>& level0 = runs_.emplace_back(n);
    for (std::size_t i = 0; i < n; ++i) {
      level0[i] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t width = 2; width <= n; width *= 2) {
      const std::vector<std::uint32_t>& prev = runs_.back();
      std::vector<std::uint32_t> next(n - width + 1);
      for (std::size_t i = 0; i < next.size(); ++i) {
        next[i] = earlier(prev[i], prev[i + width / 2]);
      }
      runs_.push_back(std::move(next));
    }
  }

  std::optional<float> first_near(float c) const {
    // |c - v| < SNAP_DISTANCE, evaluated as the scan did, holds for one run of sorted values:
    // c - v only falls as v grows.
    auto lo = std::partition_point(sorted_.begin(), sorted_.end(),
                                   [&](const Entry& e) { return !(c - e.value < SNAP_DISTANCE); });
    auto hi = std::partition_point(lo, sorted_.end(),
                                   [&](const Entry& e) { return c - e.value > -SNAP_DISTANCE; });
    if (lo == hi) {
      return std::nullopt;
    }
    const auto a = static_cast<std::size_t>(lo - sorted_.begin());
    const auto b = static_cast<std::size_t>(hi - sorted_.begin()); // exclusive
    const std::size_t level = std::bit_width(b - a) - 1;
    const std::uint32_t first =
        earlier(runs_[level][a], runs_[level][b - (std::size_t{1} << level)]);
    return sorted_[first].value;
  }

private:
  struct Entry {
    float value;
    std::uint32_t position; // in list order
  };
  std::uint32_t earlier(std::uint32_t i, std::uint32_t j) const {
    return sorted_[i].position <= sorted_[j].position ? i : j;
  }

  std::vector<Entry> sorted_;
  // runs_[k][i]: the sorted index of the earliest-listed value among sorted_[i, i + 2^k).
  std::vector<std::vector<std::uint32_t>> runs_;
};

} // namespace

void snap_selection_to_grid(FloorAccess floor, const std::unordered_set<std::string>& ids,
                            float grid_size) {
  snap_each(floor, ids, [&](const drawing::Element& e) {
    const drawing::Point2 min = e.shape.bounding_box().min;
    return Vec2{snap_coordinate(min.x, grid_size) - min.x,
                snap_coordinate(min.y, grid_size) - min.y};
  });
}

void snap_selection_to_elements(FloorAccess access, const std::unordered_set<std::string>& ids) {
  const document::Floor& floor = access.read();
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
  const SnapAxis x_axis(xs);
  const SnapAxis y_axis(ys);
  snap_each(access, ids, [&](const drawing::Element& e) {
    const drawing::BoundingBox b = e.shape.bounding_box();
    const drawing::Point2 c = e.shape.center();
    const std::array<drawing::Point2, 5> candidates = {
        drawing::Point2{b.min.x, b.min.y}, drawing::Point2{b.max.x, b.min.y},
        drawing::Point2{b.min.x, b.max.y}, drawing::Point2{b.max.x, b.max.y}, c};
    std::optional<float> dx, dy;
    for (const drawing::Point2& cand : candidates) {
      if (!dx) {
        if (auto s = x_axis.first_near(cand.x)) {
          dx = *s - cand.x;
        }
      }
      if (!dy) {
        if (auto s = y_axis.first_near(cand.y)) {
          dy = *s - cand.y;
        }
      }
      if (dx && dy) {
        break;
      }
    }
    return Vec2{dx.value_or(0.0f), dy.value_or(0.0f)};
  });
}

} // namespace plantora::ui
