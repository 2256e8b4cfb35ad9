#include "app/shown_floor.hpp"

namespace plantora::app {

ShownFloor ShownFloor::of(const document::Project& project) {
  return {project.selected_floor_index, project.current_floor().id, project.floors().size()};
}

bool ShownFloor::is_current_in(const document::Project& project) {
  const std::size_t count = project.floors().size();
  if (project.selected_floor_index != index || count < floor_count ||
      project.current_floor().id != id)
    return false;
  floor_count = count;
  return true;
}

} // namespace plantora::app
