#pragma once
// The floor the selection was made on, to notice when another floor becomes current.

#include "document/project.hpp"

#include <cstddef>
#include <string>

namespace plantora::app {

struct ShownFloor {
  std::size_t index = 0;
  std::string id;
  // Deleting a floor, the only way a floor goes, always takes the current one; so a fall in the
  // count tells a deleted floor from the floor that took its place and index.
  std::size_t floor_count = 0;

  static ShownFloor of(const document::Project& project);
  // Whether the project's current floor is still this one.
  bool is_current_in(const document::Project& project) const;
};

} // namespace plantora::app
