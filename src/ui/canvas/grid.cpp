#include "ui/canvas/grid.hpp"

#include "ui/canvas/canvas_colors.hpp"

#include <algorithm>
#include <cmath>

namespace plantora::ui {
namespace {

constexpr float MIN_STEP = 5.0f;

// Calls `emit` with origin + k * step for every k >= 0 that lies in [lo, hi). Counting starts at
// the first such k, in double precision, so a far-away origin costs nothing and cannot stall.
template <typename Emit>
void grid_positions(double origin, double step, double lo, double hi, Emit emit) {
  const double first = std::max(0.0, std::ceil((lo - origin) / step));
  const double most = std::ceil((hi - lo) / step) + 1.0;
  for (double j = 0.0; j <= most; j += 1.0) {
    const double pos = origin + (first + j) * step;
    if (pos >= hi) {
      break;
    }
    if (pos >= lo) {
      emit(static_cast<float>(pos));
    }
  }
}

} // namespace

void paint_grid(Painter& painter, const ScreenRect& r, Vec2 origin, float scale, float grid_size,
                float viewbox_width, float viewbox_height) {
  const float d = grid_size * scale;
  if (!(d >= MIN_STEP) || !std::isfinite(d)) {
    return;
  }
  const double step = d;
  grid_positions(origin.x, step, r.min.x, r.max.x, [&](float x) {
    painter.line({x, r.min.y}, {x, r.max.y}, 1.0f, colors::GRID_LINE);
  });
  grid_positions(origin.y, step, r.min.y, r.max.y, [&](float y) {
    painter.line({r.min.x, y}, {r.max.x, y}, 1.0f, colors::GRID_LINE);
  });
  const Vec2 far{origin.x + viewbox_width * scale, origin.y + viewbox_height * scale};
  painter.rect_stroke({origin, far}, 0.0f, 2.0f, colors::VIEWBOX_OUTLINE);
}

} // namespace plantora::ui
