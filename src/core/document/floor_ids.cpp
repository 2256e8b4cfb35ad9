/*
 * Gives floors fresh "floor_{n}" ids when a project repeats an id, and describes the changes for
 * the user. FloorIdPicker collects every id that the floors and the configuration floors already
 * use, then hands out numbers that are not among them. give_repeated_floor_ids_new_ones first
 * renames repeated floors, together with a paired configuration floor that had the same id. It
 * then renames repeated configuration floors, and a generated svg path follows its floor's id.
 */
#include "document/floor_ids.hpp"

#include "document/floor_member.hpp"

namespace plantora::document {

FloorIdPicker::FloorIdPicker(const Project& project) : n_(project.floors().size() + 1) {
  for (const Floor& floor : project.floors())
    taken_.insert(floor.id);
  for (const FloorConfig& floor : project.config().floors)
    taken_.insert(floor.id);
}

std::size_t FloorIdPicker::next_number() {
  // Each id tried is inserted, so a returned id also counts as taken. E.g. with two floors both
  // "floor_3", n_ starts at 3; "floor_3" is taken, so 4 is returned and n_ becomes 5.
  while (!taken_.insert(floor_id(n_)).second)
    ++n_;
  return n_++;
}

std::string svg_path_for_id(const FloorConfig& floor, std::string_view id) {
  return floor.svg_path == floor_svg_path(floor.id) ? floor_svg_path(id) : floor.svg_path;
}

namespace {

void rename(FloorConfig& floor, const std::string& id) {
  // The path is worked out before the id changes, because svg_path_for_id compares it with the
  // path of the old id.
  floor.svg_path = svg_path_for_id(floor, id);
  floor.id = id;
}

} // namespace

std::vector<FloorIdChange> give_repeated_floor_ids_new_ones(Project& project) {
  std::vector<FloorIdChange> changes;
  FloorIdPicker picker(project);
  std::unordered_set<std::string_view> seen;
  const std::vector<Floor>& floors = project.floors();
  for (std::size_t i = 0; i < floors.size(); ++i) {
    // The first floor with an id keeps it; only later ones get a new id.
    if (seen.insert(floors[i].id).second)
      continue;
    FloorIdChange change{floors[i].id, picker.next()};
    project.floors_mut()[i].id = change.to;
    if (i < project.config().floors.size() && project.config().floors[i].id == change.from)
      rename(project.config_mut().floors[i], change.to);
    changes.push_back(std::move(change));
  }
  // Configuration ids are checked on their own, after the first loop has renamed those paired with
  // a renamed floor.
  seen.clear();
  const std::vector<FloorConfig>& configs = project.config().floors;
  for (std::size_t i = 0; i < configs.size(); ++i) {
    if (seen.insert(configs[i].id).second)
      continue;
    FloorIdChange change{configs[i].id, picker.next()};
    rename(project.config_mut().floors[i], change.to);
    changes.push_back(std::move(change));
  }
  return changes;
}

std::string floor_id_changes_text(const std::vector<FloorIdChange>& changes) {
  constexpr std::size_t shown = 3;
  std::string text = "repeated floor ids changed: ";
  for (std::size_t i = 0; i < changes.size() && i < shown; ++i) {
    if (i > 0)
      text += ", ";
    text += shown_floor_id(changes[i].from) + " to " + shown_floor_id(changes[i].to);
  }
  // E.g. five changes show three and end in " and 2 more".
  if (changes.size() > shown)
    text += " and " + std::to_string(changes.size() - shown) + " more";
  return text;
}

} // namespace plantora::document
