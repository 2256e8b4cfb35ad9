#pragma once
// The configuration floors in the floors' order, each with its floor's id. The rooms' sync, the
// rooms that undo brings back and the squares of rooms without element pair the two by
// position; the sensor dialog and the Live Preview look a floor's configuration up by id. Both
// agree only while the i-th configuration floor describes the i-th floor.

#include "document/project.hpp"

#include <string>
#include <vector>

namespace plantora::document {

struct ConfigAlignment {
  // The configuration floors were reordered, re-paired or added to, or floors appended.
  bool changed = false;
  // The ids of the floors appended for configuration floors that no floor had.
  std::vector<std::string> floors_added;
};

// What becomes of a configuration floor whose id no floor has. Files of versions that paired
// them by position rely on that pairing; an applied configuration names its floors by id.
enum class LeftOverConfigs { PairByPosition, AppendFloors };

// Rebuilds the configuration floor list in the floors' order:
// 1. each floor takes the first configuration floor of its id not yet taken;
// 2. with `PairByPosition`, a configuration floor left over pairs with the floor at its own
//    position when that floor has none, and takes its id;
// 3. a floor still without one gets a bare one, as "+" makes it;
// 4. each configuration floor still left over gets a floor appended with its id and name, as an
//    applied configuration appends one, so that its rooms keep their sensors.
// Floors are only appended, so the current floor stays. Expects no id twice among the floors nor
// among the configuration floors. When memory runs out, the project is left as it was.
ConfigAlignment align_config_with_floors(Project& project, LeftOverConfigs left_over);

// For the user: `floor "x" added for its configuration`, or for more than one
// `floors "x", "y" added for their configurations`, the first few of them.
std::string floors_added_text(const std::vector<std::string>& ids);

} // namespace plantora::document
