/*
 * Reorders the project configuration's floor list so entry i belongs to floor i, adding entries or
 * floors where either side is missing. pair_floors decides the matching without changing anything:
 * first by id, then (if asked) unmatched floors and entries at the same index, and the rest are
 * left over. align_config_with_floors then makes an empty entry for each floor without one.
 * Position-paired entries take their floor's id, and each left-over entry gets a new floor
 * appended. Both lists end with the same length: the floors and, after them, one per left-over
 * entry.
 */
#include "document/config_alignment.hpp"

#include "document/floor_ids.hpp"
#include "document/floor_member.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace plantora::document {

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// Which configuration floor each floor takes, and what is left over, decided before anything
// changes.
struct Pairing {
  std::vector<std::size_t> config_of;   // per floor: a configuration floor's index, or NONE
  std::vector<std::size_t> by_position; // configuration floors that take their floor's id
  std::vector<std::size_t> left_over;   // configuration floors that get a floor appended
};

Pairing pair_floors(const std::vector<Floor>& floors, const std::vector<FloorConfig>& configs,
                    LeftOverConfigs left_over) {
  const std::size_t n = floors.size();
  const std::size_t m = configs.size();
  Pairing pairing;
  pairing.config_of.assign(n, NONE);
  std::vector<bool> taken(m, false);

  // The configuration floors of each id, in list order: the first in `first`, the next of the
  // same id in `next`.
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(m);
  std::vector<std::size_t> next(m, NONE);
  // Built from the back, so `first` ends at each id's lowest index and `next` links upward. With
  // ids a, b, a at 0, 1, 2: first[a] = 0, next[0] = 2.
  for (std::size_t j = m; j-- > 0;) {
    const auto [it, fresh] = first.try_emplace(configs[j].id, j);
    if (!fresh) {
      next[j] = it->second;
      it->second = j;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto it = first.find(floors[i].id);
    // Each floor takes the next unused entry of its id. A floor whose id repeats more often than
    // the configuration's goes unpaired once the chain reaches NONE.
    if (it == first.end() || it->second == NONE)
      continue;
    pairing.config_of[i] = it->second;
    taken[it->second] = true;
    it->second = next[it->second];
  }

  const std::size_t by_position = left_over == LeftOverConfigs::PairByPosition ? std::min(n, m) : 0;
  // Index j pairs only when floor j and entry j are both still free.
  for (std::size_t j = 0; j < by_position; ++j) {
    if (taken[j] || pairing.config_of[j] != NONE)
      continue;
    pairing.config_of[j] = j;
    taken[j] = true;
    pairing.by_position.push_back(j);
  }
  for (std::size_t j = 0; j < m; ++j)
    if (!taken[j])
      pairing.left_over.push_back(j);
  return pairing;
}

bool keeps_the_list(const Pairing& pairing, std::size_t config_count) {
  // The list already fits when every floor i holds entry i and no entry is left over or renamed.
  if (!pairing.by_position.empty() || !pairing.left_over.empty() ||
      pairing.config_of.size() != config_count)
    return false;
  for (std::size_t i = 0; i < pairing.config_of.size(); ++i)
    if (pairing.config_of[i] != i)
      return false;
  return true;
}

} // namespace

ConfigAlignment align_config_with_floors(Project& project, LeftOverConfigs left_over) {
  const std::vector<Floor>& floors = project.floors();
  const std::vector<FloorConfig>& configs = project.config().floors;
  const Pairing pairing = pair_floors(floors, configs, left_over);
  ConfigAlignment result;
  if (keeps_the_list(pairing, configs.size()))
    return result;
  result.changed = true;

  // Everything that allocates comes first, so that memory running out changes nothing.
  const std::size_t n = floors.size();
  std::vector<FloorConfig> bare;
  for (std::size_t i = 0; i < n; ++i) {
    if (pairing.config_of[i] == NONE) {
      const std::string& id = floors[i].id;
      // A floor without configuration gets an entry with its id, its name, the default svg path
      // and no rooms.
      bare.push_back(FloorConfig{id, floors[i].name, floor_svg_path(id), {}});
    }
  }
  std::vector<std::pair<std::string, std::string>> new_ids; // id and svg_path, per by_position
  new_ids.reserve(pairing.by_position.size());
  for (const std::size_t j : pairing.by_position)
    new_ids.emplace_back(floors[j].id, svg_path_for_id(configs[j], floors[j].id));
  std::vector<Floor> added;
  added.reserve(pairing.left_over.size());
  result.floors_added.reserve(pairing.left_over.size());
  for (const std::size_t j : pairing.left_over) {
    added.emplace_back(configs[j].id, configs[j].name);
    result.floors_added.push_back(configs[j].id);
  }
  std::vector<FloorConfig> aligned;
  aligned.reserve(n + added.size());
  // Reserving now lets the later push_backs move floors in without reallocating.
  if (!added.empty())
    project.floors_mut().reserve(n + added.size());

  // Moves alone from here on.
  std::vector<FloorConfig>& old = project.config_mut().floors;
  for (std::size_t k = 0; k < pairing.by_position.size(); ++k) {
    FloorConfig& config = old[pairing.by_position[k]];
    config.id = std::move(new_ids[k].first);
    config.svg_path = std::move(new_ids[k].second);
  }
  auto next_bare = bare.begin();
  // The bare entries are used in floor order, the same order in which they were created.
  for (const std::size_t j : pairing.config_of)
    aligned.push_back(j == NONE ? std::move(*next_bare++) : std::move(old[j]));
  for (const std::size_t j : pairing.left_over)
    aligned.push_back(std::move(old[j]));
  if (!added.empty()) {
    std::vector<Floor>& all = project.floors_mut();
    for (Floor& floor : added)
      all.push_back(std::move(floor));
  }
  // The old list is replaced only at the end, after every entry has been moved into `aligned`.
  old = std::move(aligned);
  return result;
}

std::string floors_added_text(const std::vector<std::string>& ids) {
  // For example, five ids give "floors a, b, c and 2 more added for their configurations".
  if (ids.size() == 1)
    return "floor " + shown_floor_id(ids[0]) + " added for its configuration";
  constexpr std::size_t shown = 3;
  std::string text = "floors ";
  for (std::size_t i = 0; i < ids.size() && i < shown; ++i) {
    if (i > 0)
      text += ", ";
    text += shown_floor_id(ids[i]);
  }
  if (ids.size() > shown)
    text += " and " + std::to_string(ids.size() - shown) + " more";
  return text + " added for their configurations";
}

} // namespace plantora::document
