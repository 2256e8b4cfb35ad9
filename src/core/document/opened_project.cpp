#include "document/opened_project.hpp"

#include "document/config_alignment.hpp"
#include "document/floor_ids.hpp"
#include "document/room_placeholder.hpp"

namespace plantora::document {

OpenedProjectMends mend_opened_project(Project& project) {
  OpenedProjectMends mends;
  // In this order: pairing by id needs one id per floor, and each room is looked for on the
  // floor it belongs to.
  if (const auto renamed = give_repeated_floor_ids_new_ones(project); !renamed.empty())
    mends.notes.push_back(floor_id_changes_text(renamed));
  const ConfigAlignment aligned =
      align_config_with_floors(project, LeftOverConfigs::PairByPosition);
  if (!aligned.floors_added.empty())
    mends.notes.push_back(floors_added_text(aligned.floors_added));
  if (const std::size_t drawn = draw_rooms_without_element(project); drawn > 0)
    mends.notes.push_back(std::to_string(drawn) + " room(s) without element drawn as squares");
  mends.changed = aligned.changed || !mends.notes.empty();
  return mends;
}

} // namespace plantora::document
