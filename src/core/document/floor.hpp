#pragma once

#include "drawing/shape.hpp"

#include <optional>
#include <string>
#include <vector>

namespace plantora::document {

struct Floor {
  std::string id;
  std::string name;
  std::vector<drawing::Element> elements; // drawing order
  std::vector<drawing::Layer> layers;
  float viewbox_width = 800.0f;
  float viewbox_height = 500.0f;
  std::optional<std::string> background_svg;

  Floor() = default;
  // A new floor: no elements, layer 0 "Layer 0", view box 800 x 500, no background.
  Floor(std::string id, std::string name);

  void add_element(drawing::Element element);
  std::vector<const drawing::Element*> visible_elements() const;
  std::string next_room_id() const;
  // The ids `count` rooms get when added one after another, each by next_room_id.
  std::vector<std::string> next_room_ids(std::size_t count) const;

  bool operator==(const Floor&) const = default;
};

} // namespace plantora::document
