/*
 * Checks give_repeated_floor_ids_new_ones, which gives a fresh id to each floor or configuration
 * floor whose id repeats one before it and returns the changes in order, and
 * floor_id_changes_text, which sums those changes up for the user. Each case builds its project
 * with with_ids, so every name and svg_path starts out derived from the old id. That lets the loop
 * show that renaming leaves names alone and that a derived svg_path follows the new id.
 */
#include "document/floor_ids.hpp"
#include "floor_ids_fixture.hpp"

#include <gtest/gtest.h>

namespace plantora::document {
namespace {

TEST(FloorIds, RepeatedIdsGetUnusedOnes) {
  struct Case {
    const char* what;
    Ids floors, configs;
    Ids floors_after, configs_after;
    std::vector<FloorIdChange> changes;
  };
  // In these cases the new id is a floor_N no floor or configuration floor already holds, as in
  // the fourth, where floor_3 is taken and floor_4 is used.
  const Case cases[] = {
      // As "+" of earlier versions made them: it counted floors.
      {"later floor and its configuration floor",
       {"ground", "floor_3", "floor_3"},
       {"ground", "floor_3", "floor_3"},
       {"ground", "floor_3", "floor_4"},
       {"ground", "floor_3", "floor_4"},
       {{"floor_3", "floor_4"}}},
      {"a configuration floor of another id stays",
       {"a", "a"},
       {"a", "b"},
       {"a", "floor_3"},
       {"a", "b"},
       {{"a", "floor_3"}}},
      {"repeats in the configuration alone",
       {"a", "b"},
       {"a", "a", "a"},
       {"a", "b"},
       {"a", "floor_3", "floor_4"},
       {{"a", "floor_3"}, {"a", "floor_4"}}},
      {"ids a configuration floor has are taken",
       {"a", "a"},
       {"a", "a", "floor_3"},
       {"a", "floor_4"},
       {"a", "floor_4", "floor_3"},
       {{"a", "floor_4"}}},
      {"no repeats", {"a", "b"}, {"b", "a"}, {"a", "b"}, {"b", "a"}, {}},
  };
  for (const Case& c : cases) {
    Project p = with_ids(c.floors, c.configs);
    // Each change pairs the repeated id with the id that replaced it.
    EXPECT_EQ(give_repeated_floor_ids_new_ones(p), c.changes) << c.what;
    EXPECT_EQ(floor_ids(p), c.floors_after) << c.what;
    EXPECT_EQ(config_ids(p), c.configs_after) << c.what;
    // Names are compared with the ids before the edit, so a rename must not touch them.
    for (std::size_t i = 0; i < p.floors().size(); ++i)
      EXPECT_EQ(p.floors()[i].name, "Floor " + c.floors[i]) << c.what;
    for (const auto& f : p.config().floors)
      EXPECT_EQ(f.svg_path, floor_svg_path(f.id)) << c.what;
  }
}

TEST(FloorIds, AHandWrittenPictureKeepsItsPath) {
  Project p = with_ids({"a", "a"}, {"a", "a"});
  // Unlike the derived paths checked above, this path is not floor_svg_path of any id.
  p.config_mut().floors[1].svg_path = "pictures/upstairs.svg";
  give_repeated_floor_ids_new_ones(p);
  EXPECT_EQ(p.config().floors[1].id, "floor_3");
  EXPECT_EQ(p.config().floors[1].svg_path, "pictures/upstairs.svg");
}

TEST(FloorIds, TheUserIsToldTheFirstFewChanges) {
  std::vector<FloorIdChange> changes{{"a", "floor_3"}};
  EXPECT_EQ(floor_id_changes_text(changes), R"(repeated floor ids changed: "a" to "floor_3")");
  // This makes five changes: only the first three are spelled out and the rest are counted, here
  // "and 2 more".
  for (int i = 4; i < 8; ++i)
    changes.push_back({"a", "floor_" + std::to_string(i)});
  EXPECT_EQ(floor_id_changes_text(changes),
            R"(repeated floor ids changed: "a" to "floor_3", "a" to "floor_4", "a" to "floor_5")"
            " and 2 more");
}

} // namespace
} // namespace plantora::document
