#pragma once
// One id per floor: the id a new floor gets, and new ids for floors of a file that repeat one.
// A repeated id would give two floors one archive member, one readings entry and each other's
// undo steps.

#include "document/project.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plantora::document {

// Hands out "floor_{n}", n counted on from the number of floors + 1 to ids that neither a floor
// nor a configuration floor of the project has, nor one handed out before.
class FloorIdPicker {
public:
  explicit FloorIdPicker(const Project& project);
  // The n of the next id.
  std::size_t next_number();
  std::string next() { return floor_id(next_number()); }
  static std::string floor_id(std::size_t n) { return "floor_" + std::to_string(n); }

private:
  std::unordered_set<std::string> taken_;
  std::size_t n_;
};

// The `svg_path` of `floor` once its id is `id`: a path the program made follows the id; one
// written by hand is the user's.
std::string svg_path_for_id(const FloorConfig& floor, std::string_view id);

struct FloorIdChange {
  std::string from;
  std::string to;
  bool operator==(const FloorIdChange&) const = default;
};

// Each floor whose id an earlier floor has gets a picked id, and so does the configuration floor
// at its position when it had the same id; then each configuration floor whose id an earlier one
// still has. Returns the changes in that order.
std::vector<FloorIdChange> give_repeated_floor_ids_new_ones(Project& project);

// For the user: `repeated floor ids changed: "a" to "floor_3", …`, the first few of them.
std::string floor_id_changes_text(const std::vector<FloorIdChange>& changes);

} // namespace plantora::document
