/*
 * Collects the floor's locked layer ids once and sorts them, so each `holds` check is a binary
 * search.
 */
#include "document/element_locks.hpp"

#include <algorithm>

namespace plantora::document {

ElementLocks::ElementLocks(const Floor& floor) {
  for (const drawing::Layer& layer : floor.layers) {
    if (layer.locked) {
      locked_layers_.push_back(layer.id);
    }
  }
  std::ranges::sort(locked_layers_);
}

bool ElementLocks::holds(const drawing::Element& e) const {
  return e.locked || std::ranges::binary_search(locked_layers_, e.layer_id);
}

} // namespace plantora::document
