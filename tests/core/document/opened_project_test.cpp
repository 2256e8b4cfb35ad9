/*
 * Checks mend_opened_project, which repairs a project just opened and returns notes plus a changed
 * flag. In the first case it renames a repeated floor id and adds a floor for a configuration
 * floor that has none. It then draws a square placeholder for each configured room that has no
 * element. A second case shows that a project the program synced itself gets no notes and no
 * edits.
 */
#include "document/opened_project.hpp"
#include "document/room_placeholder.hpp"

#include <gtest/gtest.h>

namespace plantora::document {
namespace {

// Each rect is a 10 by 10 square whose left edge is at x.
drawing::Element rect(std::string id, float x) {
  drawing::Element e;
  e.id = std::move(id);
  e.shape = drawing::Rect{x, 0, 10, 10};
  return e;
}

// The sensor gives every room data that a later sync must keep.
RoomConfig bound(std::string name, float cx, float cy) {
  RoomConfig room{std::move(name), cx, cy, {}};
  room.sensors["temperature"] = {"http://t", "C", {{"K", "v"}}, std::nullopt};
  return room;
}

// The later "a" is renamed first, so its room is drawn on its own floor; a configuration floor
// without floor gets one, with its room drawn; a room with an element is left alone.
TEST(MendOpenedProject, RenamesPairsThenDrawsRoomsWithoutElement) {
  // Floor 0 already has room_1 drawn, so only hall, attic and cellar need placeholders, which
  // makes the "3 room(s)" in the notes.
  Project p = Project::make_default();
  p.floors_mut() = {Floor("a", "A"), Floor("a", "B")};
  p.floors_mut()[0].add_element(rect("room_1", 0));
  p.config_mut().floors = {{"a", "A", floor_svg_path("a"), {}},
                           {"a", "B", floor_svg_path("a"), {}},
                           {"c", "C", floor_svg_path("c"), {}}};
  auto& configs = p.config_mut().floors;
  configs[0].rooms = {{"room_1", {"", 5, 5, {}}}, {"hall", bound("Hall", 200, 150)}};
  configs[1].rooms = {{"attic", bound("Attic", 60, 70)}};
  configs[2].rooms = {{"cellar", bound("Cellar", 0, 0)}};
  const FloorPlanConfig before = p.config();

  // The notes come in this order: renames, added floors, then drawn rooms.
  const OpenedProjectMends mends = mend_opened_project(p);
  EXPECT_EQ(mends.notes,
            (std::vector<std::string>{R"(repeated floor ids changed: "a" to "floor_3")",
                                      R"(floor "c" added for its configuration)",
                                      "3 room(s) without element drawn as squares"}));
  EXPECT_TRUE(mends.changed);
  ASSERT_EQ(p.floors()[0].elements.size(), 2u);
  EXPECT_EQ(p.floors()[0].elements[0], rect("room_1", 0));
  EXPECT_EQ(p.floors()[0].elements[1], room_placeholder("hall", before.floors[0].rooms.at("hall")));
  const auto& hall = std::get<drawing::Rect>(p.floors()[0].elements[1].shape.kind);
  // The hall is centred at (200, 150), so its placeholder is a 100 by 100 square from (150, 100).
  EXPECT_EQ((std::array{hall.x, hall.y, hall.width, hall.height}),
            (std::array{150.0f, 100.0f, 100.0f, 100.0f}));
  ASSERT_EQ(p.floors()[1].elements.size(), 1u);
  // Attic belongs to the second "a", now floor_3. It is drawn on that floor, with the room's name
  // as the element name.
  EXPECT_EQ(p.floors()[1].elements[0].id, "attic");
  EXPECT_EQ(p.floors()[1].elements[0].name, "Attic");
  ASSERT_EQ(p.floors().size(), 3u);
  EXPECT_EQ(p.floors()[2].name, "C");
  EXPECT_EQ(p.floors()[2].elements,
            std::vector{room_placeholder("cellar", before.floors[2].rooms.at("cellar"))});

  // The next sync keeps every room with its sensors.
  p.sync_config_from_floors();
  // The placeholders carry the room ids, so syncing from the floors keeps each room equal to its
  // configuration before the mend, sensors included.
  EXPECT_EQ(p.config().floors[0].rooms.at("hall"), before.floors[0].rooms.at("hall"));
  EXPECT_EQ(p.config().floors[1].rooms.at("attic"), before.floors[1].rooms.at("attic"));
  EXPECT_EQ(p.config().floors[2].rooms.at("cellar"), before.floors[2].rooms.at("cellar"));
}

TEST(MendOpenedProject, AProjectTheProgramWroteIsLeftAsItIs) {
  Project p = Project::make_default();
  p.floors_mut()[0].add_element(rect("room_1", 0));
  // After this sync the floors and configuration agree, so nothing is left to mend.
  p.sync_config_from_floors();
  const Project before = p;
  const OpenedProjectMends mends = mend_opened_project(p);
  EXPECT_TRUE(mends.notes.empty());
  EXPECT_FALSE(mends.changed);
  EXPECT_EQ(p.floors(), before.floors());
  EXPECT_EQ(p.config(), before.config());
}

} // namespace
} // namespace plantora::document
