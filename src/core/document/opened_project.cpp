#include "document/opened_project.hpp"

#include "document/floor_ids.hpp"
#include "document/room_placeholder.hpp"

namespace plantora::document {

std::vector<std::string> mend_opened_project(Project& project) {
  std::vector<std::string> notes;
  // First, so that each room is looked for on the floor it belongs to.
  if (const auto renamed = give_repeated_floor_ids_new_ones(project); !renamed.empty())
    notes.push_back(floor_id_changes_text(renamed));
  if (const std::size_t drawn = draw_rooms_without_element(project); drawn > 0)
    notes.push_back(std::to_string(drawn) + " room(s) without element drawn as squares");
  return notes;
}

} // namespace plantora::document
