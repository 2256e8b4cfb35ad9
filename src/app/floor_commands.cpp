/*
 * Adds and deletes floors and adds layers, keeping the project's floor list and its configuration
 * floor list at matching positions. add_floor grows both lists and selects the new floor.
 * delete_current_floor shrinks both at the same index, drops that floor's undo steps and clamps
 * the selection. The PlantoraApp wrapper records the deleted id first, because the current floor
 * changes once the removal succeeds. Layer flag changes are looked up by id, so a change for a
 * missing layer does nothing.
 */
#include "app/floor_commands.hpp"

#include "app/plantora_app.hpp"
#include "document/floor_ids.hpp"

#include <algorithm>

namespace plantora::app {

void add_floor(document::Project& project) {
  // A repeated id would share one archive member and one configuration entry with another floor.
  const std::size_t n = document::FloorIdPicker(project).next_number();
  const std::string id = document::FloorIdPicker::floor_id(n);
  const std::string name = "Floor " + std::to_string(n);
  project.floors_mut().emplace_back(id, name);
  // Pushed alongside the floor so both lists share positions; delete_current_floor erases each
  // list at the same index.
  document::FloorConfig config;
  config.id = id;
  config.name = name;
  config.svg_path = document::floor_svg_path(id);
  project.config_mut().floors.push_back(std::move(config));
  // The new floor is last, so size minus one selects it.
  project.selected_floor_index = project.floors().size() - 1;
}

bool delete_current_floor(document::Project& project, drawing::History& history) {
  if (project.floors().size() < 2)
    return false;
  // Clamps a stale selection: with 3 floors and selected index 5, index becomes 2.
  const std::size_t index = std::min(project.selected_floor_index, project.floors().size() - 1);
  const auto at = static_cast<std::ptrdiff_t>(index);
  auto& floors = project.floors_mut();
  // Uses the id while the floor still exists, before the erase.
  history.drop_floor(floors[index].id);
  floors.erase(floors.begin() + at);
  // The configuration list may be shorter than the floor list; it is only erased when it has an
  // entry at this position.
  if (index < project.config().floors.size()) {
    auto& configs = project.config_mut().floors;
    configs.erase(configs.begin() + at);
  }
  // After deleting the last of 3 floors (index 2), selection moves to 1; deleting index 0 keeps 0,
  // now the next floor.
  project.selected_floor_index = std::min(index, project.floors().size() - 1);
  return true;
}

void PlantoraApp::delete_current_floor() {
  // Read before the removal, since the current floor is different afterwards.
  const std::string deleted = project.current_floor().id;
  if (!app::delete_current_floor(project, history))
    return;
  // Only reached when a floor was actually removed.
  preview.drop_floor(deleted);
  follow_current_floor();
  set_status("Deleted floor");
}

void add_layer(document::Floor& floor) {
  // A repeated id would make a click on one row change another layer.
  std::uint64_t n = floor.layers.size();
  // Counting starts at the layer count: with ids {0, 2}, n starts at 2, which is taken, so the new
  // layer gets 3.
  while (std::ranges::any_of(floor.layers, [&](const auto& l) { return l.id == n; }))
    ++n;
  floor.layers.push_back({.id = n, .name = "Layer " + std::to_string(n)});
}

void apply_layer_changes(document::Floor& floor, const std::vector<LayerFlagChange>& changes) {
  for (const auto& change : changes) {
    auto it = std::ranges::find(floor.layers, change.id, &drawing::Layer::id);
    // A change whose layer no longer exists is skipped.
    if (it == floor.layers.end())
      continue;
    it->visible = change.visible;
    it->locked = change.locked;
  }
}

} // namespace plantora::app
