/*
 * Checks that align_config_with_floors reorders, renames, creates or appends configuration floors
 * so that each project floor has its configuration floor at the same index, and checks the message
 * naming any floors that had to be added. with_rooms tags each configuration floor with a room
 * keyed by its starting id, and config_origins reads back the id now held together with that tag,
 * so the table shows where every configuration floor ended up. Matching goes by id first.
 * Leftovers then either take a free position (PairByPosition) or become new floors (AppendFloors).
 */
#include "document/config_alignment.hpp"
#include "floor_ids_fixture.hpp"

#include <gtest/gtest.h>

namespace plantora::document {
namespace {

// Short names keep each table row compact; the two modes differ in what a configuration floor
// whose id matches no floor does.
constexpr auto BY_POSITION = LeftOverConfigs::PairByPosition;
constexpr auto APPEND = LeftOverConfigs::AppendFloors;

// Each configuration floor holds one room named after the id it had, so a test can tell where
// it went, and a name of its own.
Project with_rooms(const Ids& floors, const Ids& configs) {
  Project p = with_ids(floors, configs);
  for (auto& config : p.config_mut().floors) {
    config.name = "Config " + config.id;
    // The key keeps the id the floor started with, because alignment may give the floor another
    // id, as when "x" lands under "g" and reads back "g:of_x".
    config.rooms["of_" + config.id] = {"Room", 0, 0, {}};
  }
  return p;
}

// Per configuration floor: its id and the room it came with ("" when it came bare).
Ids config_origins(const Project& p) {
  Ids out;
  for (const auto& f : p.config().floors) {
    // Every configuration floor afterwards points at the standard path for its id, including ones
    // renamed or created bare.
    EXPECT_EQ(f.svg_path, floor_svg_path(f.id));
    // A floor created bare reads back as "g:"; with_rooms adds exactly one room, so the first key
    // is the origin.
    out.push_back(f.id + ":" + (f.rooms.empty() ? "" : f.rooms.begin()->first));
  }
  return out;
}

TEST(AlignConfigWithFloors, EachFloorGetsItsConfigurationFloorAtItsPosition) {
  struct Case {
    const char* what;
    Ids floors, configs;
    LeftOverConfigs left_over;
    Ids floors_after, configs_after, added;
  };
  // "ids first, then positions": a and c match by id, and left-over z takes position 1, the free
  // one, becoming b with room of_z. In the last row, b matches at index 1, so z's position is
  // taken and z is appended, while a gets a bare floor.
  const Case cases[] = {
      {"already paired", {"g", "u"}, {"g", "u"}, BY_POSITION, {"g", "u"}, {"g:of_g", "u:of_u"}, {}},
      {"reversed", {"g", "u"}, {"u", "g"}, APPEND, {"g", "u"}, {"g:of_g", "u:of_u"}, {}},
      {"a floor left out gets a bare one",
       {"g", "u"},
       {"u"},
       APPEND,
       {"g", "u"},
       {"g:", "u:of_u"},
       {}},
      {"more configuration floors than floors",
       {"g"},
       {"x", "g", "y"},
       BY_POSITION,
       {"g", "x", "y"},
       {"g:of_g", "x:of_x", "y:of_y"},
       {"x", "y"}},
      {"an unknown id appends a floor when applied",
       {"g", "u"},
       {"x"},
       APPEND,
       {"g", "u", "x"},
       {"g:", "u:", "x:of_x"},
       {"x"}},
      {"an unknown id takes the floor at its position in a file",
       {"g", "u"},
       {"x"},
       BY_POSITION,
       {"g", "u"},
       {"g:of_x", "u:"},
       {}},
      {"ids first, then positions",
       {"a", "b", "c"},
       {"c", "z", "a"},
       BY_POSITION,
       {"a", "b", "c"},
       {"a:of_a", "b:of_z", "c:of_c"},
       {}},
      {"a position whose floor has one already appends",
       {"a", "b"},
       {"b", "z"},
       BY_POSITION,
       {"a", "b", "z"},
       {"a:", "b:of_b", "z:of_z"},
       {"z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p = with_rooms(c.floors, c.configs);
    // Selects the second floor when there are two or more, and the first when there is one (1 % 1
    // is 0).
    p.selected_floor_index = 1 % c.floors.size();
    const std::string current = p.current_floor().id;
    const ConfigAlignment aligned = align_config_with_floors(p, c.left_over);
    EXPECT_EQ(floor_ids(p), c.floors_after);
    EXPECT_EQ(config_origins(p), c.configs_after);
    EXPECT_EQ(aligned.floors_added, c.added);
    // Only "already paired" has equal lists, so any difference in order or content must report a
    // change.
    EXPECT_EQ(aligned.changed, c.floors != c.configs);
    // The selection follows the same floor id, not the same index, even when floors are appended.
    EXPECT_EQ(p.current_floor().id, current);
    // An appended floor has the configuration floor's name, as an applied one gets.
    for (std::size_t i = c.floors.size(); i < p.floors().size(); ++i)
      EXPECT_EQ(p.floors()[i].name, "Config " + p.floors()[i].id);
  }
}

TEST(AlignConfigWithFloors, AnAlignedProjectIsNotTakenForWriting) {
  Project p = with_rooms({"g", "u"}, {"g", "u"});
  // The revision counts edits; an unchanged count means nothing was marked for saving.
  const std::uint64_t revision = p.revision();
  EXPECT_FALSE(align_config_with_floors(p, BY_POSITION).changed);
  EXPECT_EQ(p.revision(), revision);
}

TEST(AlignConfigWithFloors, ATextForTheUserNamesTheFloorsAdded) {
  EXPECT_EQ(floors_added_text({"x"}), R"(floor "x" added for its configuration)");
  EXPECT_EQ(floors_added_text({"x", "y"}), R"(floors "x", "y" added for their configurations)");
  // Beyond three names the rest are only counted: five names show three plus "and 2 more".
  EXPECT_EQ(floors_added_text({"a", "b", "c", "d", "e"}),
            R"(floors "a", "b", "c" and 2 more added for their configurations)");
}

} // namespace
} // namespace plantora::document
