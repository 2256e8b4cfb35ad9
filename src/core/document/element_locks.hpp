#pragma once
// Which elements of a floor hold still when dragged: those locked themselves and those on a
// locked layer.

#include "document/floor.hpp"

#include <cstdint>
#include <vector>

namespace plantora::document {

class ElementLocks {
public:
  // Takes the floor's layer flags as they are now.
  explicit ElementLocks(const Floor& floor);

  // An element is held by its own lock, or by a locked layer of its `layer_id` (of layers that
  // share an id, any one locked holds it).
  bool holds(const drawing::Element& e) const;

private:
  std::vector<std::uint64_t> locked_layers_; // sorted
};

} // namespace plantora::document
