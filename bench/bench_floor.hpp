#pragma once
// The floor the frame benchmarks share: 10,000 elements by default, a quarter each of rooms,
// 8-point polygons, lines and paths, laid out in rows of 100; and the retained layers without a
// GPU.

#include "document/floor.hpp"
#include "ui/paint/draw_list_layer_cache.hpp"

#include <cmath>
#include <string>

namespace bench_floor {

using namespace plantora;

inline drawing::Element make_element(int i) {
  drawing::Element e;
  const float x = static_cast<float>(i % 100) * 8.0f;
  const float y = static_cast<float>(i / 100) * 5.0f;
  e.style.stroke_width = 2.0f;
  switch (i % 4) {
  case 0:
    e.id = "room_" + std::to_string(i + 1);
    e.shape = drawing::Rect{x, y, 6.0f, 4.0f};
    break;
  case 1: {
    e.id = "room_" + std::to_string(i + 1);
    drawing::Polygon p;
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * 0.785398f;
      const float r = (k % 2 == 0) ? 3.0f : 1.5f; // a star: not convex
      p.points.push_back({x + 3.0f + r * std::cos(a), y + 2.0f + r * std::sin(a)});
    }
    e.shape = std::move(p);
    break;
  }
  case 2:
    e.id = "line_" + std::to_string(i);
    e.shape = drawing::Line{{x, y}, {x + 6.0f, y + 4.0f}};
    e.style.stroke_width = 3.0f;
    break;
  default:
    e.id = "path_" + std::to_string(i);
    e.shape = drawing::Path{{drawing::MoveTo{{x, y}},
                             drawing::CubicTo{{x + 2, y - 2}, {x + 4, y + 6}, {x + 6, y + 4}}}};
    break;
  }
  e.name = "Element " + std::to_string(i + 1);
  return e;
}

// The retained layers without a GPU: every layer gets a texture id, nothing is rendered.
class CpuLayerCache final : public ui::DrawListLayerCache {
protected:
  ui::TextureId render_layer(int slot, const ImDrawData& /*data*/) override {
    return static_cast<ui::TextureId>(slot) + 100;
  }
};

inline void fill(document::Floor& floor, int count = 10'000) {
  for (int i = 0; i < count; ++i) {
    floor.add_element(make_element(i));
  }
}

} // namespace bench_floor
