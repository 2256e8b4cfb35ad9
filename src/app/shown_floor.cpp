/*
 * Records the current floor's index, id and floor count; is_current_in matches while index and id
 * agree and the count has not fallen.
 */
#include "app/shown_floor.hpp"

namespace plantora::app {

ShownFloor ShownFloor::of(const document::Project& project) {
  return {project.selected_floor_index, project.current_floor().id, project.floors().size()};
}

bool ShownFloor::is_current_in(const document::Project& project) const {
  return project.selected_floor_index == index && project.floors().size() >= floor_count &&
         project.current_floor().id == id;
}

} // namespace plantora::app
