#pragma once
// Small numeric helpers shared by the canvas's files.

#include "drawing/shape.hpp"

namespace plantora::ui {

// min(rw / vw, rh / vh), the first ratio giving way when it is not a number.
float fit_factor(float rw, float rh, float vw, float vh);
// Nearest multiple of the grid step, halves away from zero; unchanged for a step that is not
// positive or a result that is not finite.
float snap_coordinate(float c, float grid_size);
bool is_finite(drawing::Point2 p);
// Every stored coordinate of the shape is finite.
bool is_finite(const drawing::Shape& shape);

// The first element of the floor's list with this id.
template <typename Floor> auto* find_element(Floor& floor, const std::string& id) {
  for (auto& e : floor.elements) {
    if (e.id == id) {
      return &e;
    }
  }
  return static_cast<decltype(&floor.elements.front())>(nullptr);
}

} // namespace plantora::ui
