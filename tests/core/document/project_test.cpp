/*
 * Tests Project's default contents, its revision counters and its two syncs between floors and
 * configuration. The counters are split into one for floors, one for configuration and one for the
 * whole project. Every mutable accessor, each sync, and each copy or move changes a counter, while
 * const reads leave it alone. sync_config_from_floors pairs floors with configuration floors by
 * position and rebuilds each room map from element ids, names and shape centres.
 * sync_floors_from_config matches floors by id, then renames, moves or appends elements and
 * appends floors it cannot find.
 */
#include "document/project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace plantora::document {
namespace {

using drawing::Element;
using drawing::Point2;
using drawing::Rect;

// Sets only id, name and shape; rotation, lock, style and layer keep their defaults, which
// AppendsRoomRectangle relies on when it compares whole elements.
Element element(std::string id, std::string name, drawing::Shape shape) {
  Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = std::move(shape);
  return e;
}

// Unit "C" and two empty fields, so two calls with the same URL give equal sensors for the
// equality checks below.
SensorConfig sensor(std::string url) {
  return SensorConfig{std::move(url), "C", {}, {}};
}

// Reads keep the revision; every way to write moves it, and a copy never shares one.
TEST(Project, RevisionMovesWithEveryWayToWrite) {
  Project p = Project::make_default();
  // Captures p by reference and compares the revision before and after the call, so any accessor
  // used inside the lambda is measured.
  const auto stays = [&](auto&& use) {
    const std::uint64_t before = p.revision();
    use();
    return p.revision() == before;
  };
  // std::as_const makes floors() resolve to the const overload, so only pure reads are measured
  // here.
  EXPECT_TRUE(
      stays([&] { (void)std::as_const(p).floors(), (void)p.config(), (void)p.current_floor(); }));
  // Just taking a mutable reference counts as a write, even if nothing is changed through it.
  EXPECT_FALSE(stays([&] { (void)p.floors_mut(); }));
  EXPECT_FALSE(stays([&] { (void)p.config_mut(); }));
  EXPECT_FALSE(stays([&] { (void)p.current_floor_mut(); }));
  EXPECT_FALSE(stays([&] { p.sync_config_from_floors(); }));
  // The test expects get_config_json to count as a write too, not as a read.
  EXPECT_FALSE(stays([&] { (void)p.get_config_json(); }));
  EXPECT_FALSE(stays([&] { p.sync_floors_from_config(); }));
  // A copy gets a revision of its own and never shares the source's.
  const Project copy = p;
  EXPECT_NE(copy.revision(), p.revision());
  Project other = Project::make_default();
  const std::uint64_t seen[] = {p.revision(), other.revision()};
  // After copy assignment the target's revision differs from both its own old value and the
  // source's.
  p = other;
  EXPECT_NE(p.revision(), seen[0]);
  EXPECT_NE(p.revision(), seen[1]);
  const std::uint64_t before_move = other.revision();
  // Moving gives the destination a new revision and also changes the moved-from object's revision.
  Project moved = std::move(other);
  EXPECT_NE(moved.revision(), before_move);
  EXPECT_NE(other.revision(), before_move); // NOLINT(bugprone-use-after-move): emptied, so moved
}

// Each half's revision moves with its own writes only, and the project's with both.
TEST(Project, FloorsAndConfigurationRevisionsMoveApart) {
  Project p = Project::make_default();
  struct Seen {
    std::uint64_t all, floors, config;
  };
  // Takes all three counters at once so each step can be compared as a whole.
  const auto seen = [&] { return Seen{p.revision(), p.floors_revision(), p.config_revision()}; };
  Seen before = seen();
  (void)p.current_floor_mut();
  Seen now = seen();
  EXPECT_NE(now.floors, before.floors);
  EXPECT_EQ(now.config, before.config);
  EXPECT_NE(now.all, before.all);
  before = now;
  (void)p.config_mut();
  now = seen();
  EXPECT_EQ(now.floors, before.floors);
  EXPECT_NE(now.config, before.config);
  EXPECT_NE(now.all, before.all);
  // A copy gets distinct values for both half counters as well as for the project counter.
  const Project copy = p;
  EXPECT_NE(copy.floors_revision(), p.floors_revision());
  EXPECT_NE(copy.config_revision(), p.config_revision());
}

TEST(Project, DefaultProject) {
  const Project p = Project::make_default();
  EXPECT_EQ(p.name, "Untitled Project");
  ASSERT_EQ(p.floors().size(), 1u);
  // The default has one floor with id "ground" and a matching configuration floor whose SVG path
  // is built from that id.
  EXPECT_EQ(p.floors()[0], Floor("ground", "Ground Floor"));
  ASSERT_EQ(p.config().floors.size(), 1u);
  EXPECT_EQ(p.config().floors[0],
            (FloorConfig{"ground", "Ground Floor", "./floors/ground.svg", {}}));
  EXPECT_EQ(p.config().poll_interval, 30u);
  EXPECT_FALSE(p.config().home_assistant.has_value());
  EXPECT_EQ(p.selected_floor_index, 0u);
  // Comparing addresses shows current_floor returns a reference into floors() for selected index
  // 0, not a copy.
  EXPECT_EQ(&p.current_floor(), &p.floors()[0]);
}

TEST(SyncConfigFromFloors, DefaultProjectIsUnchanged) {
  Project p = Project::make_default();
  const FloorPlanConfig before = p.config();
  // The ground floor has no elements and its configuration floor has no rooms, so there is nothing
  // to add or remove.
  p.sync_config_from_floors();
  EXPECT_EQ(p.config(), before);
}

TEST(SyncConfigFromFloors, RoomsFollowElements) {
  Project p = Project::make_default();
  Floor& f = p.floors_mut()[0];
  f.add_element(element("room_1", "Kitchen", Rect{0, 0, 100, 100}));
  f.add_element(element("line_a", "Wall", drawing::Line{{0, 0}, {10, 20}}));
  f.add_element(element("poly", "Empty", drawing::Polygon{}));
  auto& rooms = p.config_mut().floors[0].rooms;
  rooms["line_a"] = RoomConfig{"old name", 1, 1, {{"temperature", sensor("http://t")}}};
  rooms["gone"] = RoomConfig{"Deleted", 3, 3, {{"humidity", sensor("http://h")}}};

  // Worked centres: the Rect {0,0,100,100} gives (50,50), the line from (0,0) to (10,20) gives
  // (5,10), and the empty polygon gives (0,0).
  p.sync_config_from_floors();

  EXPECT_EQ(rooms.size(), 3u);
  EXPECT_EQ(rooms.at("room_1"), (RoomConfig{"Kitchen", 50, 50, {}}));
  // line_a keeps its existing sensor, but its name and centre come from the element. "gone" has no
  // element, so it is dropped.
  EXPECT_EQ(rooms.at("line_a"), (RoomConfig{"Wall", 5, 10, {{"temperature", sensor("http://t")}}}));
  EXPECT_EQ(rooms.at("poly"), (RoomConfig{"Empty", 0, 0, {}}));
  EXPECT_FALSE(rooms.contains("gone"));
}

TEST(SyncConfigFromFloors, DuplicateIdsLeaveTheLaterElement) {
  Project p = Project::make_default();
  p.floors_mut()[0].add_element(element("r", "first", Rect{0, 0, 10, 10}));
  p.floors_mut()[0].add_element(element("r", "second", Rect{100, 100, 10, 10}));
  p.sync_config_from_floors();
  // The later element with id "r" wins: Rect {100,100,10,10} has centre (105,105) and name
  // "second".
  EXPECT_EQ(p.config().floors[0].rooms.at("r"), (RoomConfig{"second", 105, 105, {}}));
}

TEST(SyncConfigFromFloors, PairsByPosition) {
  // Three floors, two configuration floors whose ids do not match the floors.
  Project p = Project::make_default();
  p.floors_mut().emplace_back("first", "First");
  p.floors_mut().emplace_back("second", "Second");
  for (Floor& f : p.floors_mut()) {
    f.add_element(element("on_" + f.id, f.name, Rect{0, 0, 2, 2}));
  }
  p.config_mut().floors[0].id = "elsewhere";
  p.config_mut().floors.push_back(FloorConfig{"x", "X", "./floors/x.svg", {}});

  p.sync_config_from_floors();

  // No configuration floor is created for the third floor. Configuration floor 0 keeps its id
  // "elsewhere" and its SVG path even though it is paired with "ground".
  ASSERT_EQ(p.config().floors.size(), 2u);
  EXPECT_EQ(p.config().floors[0].id, "elsewhere");
  EXPECT_EQ(p.config().floors[0].svg_path, "./floors/ground.svg");
  EXPECT_TRUE(p.config().floors[0].rooms.contains("on_ground"));
  EXPECT_EQ(p.config().floors[1].name, "X");
  EXPECT_TRUE(p.config().floors[1].rooms.contains("on_first"));
  EXPECT_EQ(p.config().floors[1].rooms.size(), 1u); // the third floor reaches no room

  // One floor, two configuration floors: the second keeps its rooms.
  Project q = Project::make_default();
  // This configuration floor has no floor at its position, so the sync leaves its rooms alone.
  q.config_mut().floors.push_back(
      FloorConfig{"up", "Up", "", {{"kept", RoomConfig{"K", 1, 2, {}}}}});
  q.sync_config_from_floors();
  EXPECT_EQ(q.config().floors[1].rooms.size(), 1u);
}

TEST(SyncFloorsFromConfig, MovesRenamesOrAppendsElements) {
  // NaN is used so that the difference between the centres is NaN and every comparison with it
  // fails.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Point2 room_center;
    Point2 expected_center;
  };
  // The element is a 10 x 10 square centred at (5, 5).
  const Case cases[] = {
      {"1.0 away on both axes stays", {6, 4}, {5, 5}},
      {"1.5 on x moves by exactly that", {6.5f, 5}, {6.5f, 5}},
      {"-2 on y moves both axes", {5.5f, 3}, {5.5f, 3}},
      {"NaN difference stays", {kNaN, 5}, {5, 5}},
  };
  // Each case starts from a fresh project, so the cases cannot affect one another.
  for (const Case& c : cases) {
    Project p = Project::make_default();
    Element e = element("room_1", "Old", Rect{0, 0, 10, 10});
    // Rotation and lock get non-default values to show that a move or a rename keeps them.
    e.rotation = 0.5f;
    e.locked = true;
    p.floors_mut()[0].add_element(e);
    p.config_mut().floors[0].rooms["room_1"] =
        RoomConfig{"New", c.room_center.x, c.room_center.y, {}};

    // Returns how many rooms it acted on: here one room, which is renamed and perhaps moved.
    EXPECT_EQ(p.sync_floors_from_config(), 1u) << c.what;

    ASSERT_EQ(p.floors()[0].elements.size(), 1u) << c.what;
    const Element& got = p.floors()[0].elements[0];
    EXPECT_EQ(got.name, "New") << c.what;
    // A difference of 1.0 on each axis leaves the element in place. A difference of 1.5 on x, or
    // -2 on y, moves it onto the room centre on both axes: (5.5,3) for the third case.
    EXPECT_EQ(got.shape.center(), c.expected_center) << c.what;
    // The move only shifts the rectangle; its width stays 10.
    EXPECT_EQ(std::get<Rect>(got.shape.kind).width, 10.0f) << c.what;
    EXPECT_TRUE(got.locked) << c.what;
    EXPECT_EQ(got.rotation, 0.5f) << c.what;
  }
}

// The distance between the two centres passes the float range; the move still lands the element
// on the room's centre.
TEST(SyncFloorsFromConfig, MovesAcrossTheWholeFloatRange) {
  // Going from -3e38 to 3e38 is a difference of 6e38, which is beyond the largest float. The test
  // still demands the exact target coordinates, not infinities.
  Project p = Project::make_default();
  p.floors_mut()[0].add_element(
      element("room_1", "Far", drawing::Line{{-3e38f, 3e38f}, {-3e38f, 3e38f}}));
  p.config_mut().floors[0].rooms["room_1"] = RoomConfig{"Far", 3e38f, -3e38f, {}};
  p.sync_floors_from_config();
  EXPECT_EQ(p.floors()[0].elements[0].shape,
            drawing::Shape(drawing::Line{{3e38f, -3e38f}, {3e38f, -3e38f}}));
}

TEST(SyncFloorsFromConfig, AppendsRoomRectangle) {
  Project p = Project::make_default();
  Element untouched = element("other", "Other", Rect{1, 1, 1, 1});
  p.floors_mut()[0].add_element(untouched);
  p.config_mut().floors[0].rooms["lounge"] = RoomConfig{"Lounge", 200, 150, {}};

  // Only the new room is counted; the unrelated element is neither counted nor changed.
  EXPECT_EQ(p.sync_floors_from_config(), 1u);

  ASSERT_EQ(p.floors()[0].elements.size(), 2u);
  EXPECT_EQ(p.floors()[0].elements[0], untouched);
  // The room at centre (200,150) becomes a 100 x 100 rectangle whose corner is at (150,100), that
  // is, 50 less on each axis. It also gets a fixed fill, stroke and stroke width of 2.
  Element expected = element("lounge", "Lounge", Rect{150, 100, 100, 100});
  expected.style = {drawing::Color{30, 30, 58, 200}, drawing::Color{74, 74, 122, 255}, 2.0f};
  EXPECT_EQ(p.floors()[0].elements[1], expected);
}

TEST(SyncFloorsFromConfig, FloorsByIdAndCurrentFloor) {
  Project p = Project::make_default();
  p.floors_mut().emplace_back("upstairs", "Upstairs");
  p.floors_mut()[1].add_element(element("kept", "Kept", Rect{0, 0, 1, 1}));
  p.config_mut().floors = {
      FloorConfig{"upstairs", "Renamed?", "", {{"a", {}}, {"b", {}}}},
      FloorConfig{"ground", "Ground", "", {}},
      FloorConfig{"attic", "Attic", "", {{"c", {}}, {"d", {}}, {"e", {}}}},
  };

  // 5 = the two rooms added to "upstairs" + the three rooms on the new "attic" floor; "ground" has
  // no rooms.
  EXPECT_EQ(p.sync_floors_from_config(), 5u);

  ASSERT_EQ(p.floors().size(), 3u);
  // The selected index goes to the floor matched by the first configuration floor, "upstairs",
  // which sits at index 1.
  EXPECT_EQ(p.selected_floor_index, 1u);
  EXPECT_EQ(p.floors()[1].name, "Upstairs"); // found floors keep their names
  EXPECT_EQ(p.floors()[1].elements.size(), 3u);
  EXPECT_EQ(p.floors()[1].elements[0].id, "kept");

  Floor& attic = p.floors_mut()[2];
  EXPECT_EQ(attic.id, "attic");
  EXPECT_EQ(attic.name, "Attic");
  // A floor created by the sync gets the same layers and viewbox width as a freshly constructed
  // Floor.
  EXPECT_EQ(attic.layers, Floor("attic", "Attic").layers);
  EXPECT_EQ(attic.viewbox_width, 800.0f);
  EXPECT_EQ(attic.elements.size(), 3u);
}

TEST(SyncFloorsFromConfig, NewFirstFloorBecomesCurrentAndEmptyListChangesNothing) {
  Project p = Project::make_default();
  // "new" matches no floor, so it is appended at index 1 and becomes current as the first
  // configuration floor. The old ground floor is kept.
  p.config_mut().floors = {FloorConfig{"new", "New", "", {{"r", {}}}}};
  p.sync_floors_from_config();
  ASSERT_EQ(p.floors().size(), 2u);
  EXPECT_EQ(p.selected_floor_index, 1u);
  EXPECT_EQ(p.floors()[1].elements.size(), 1u);

  p.selected_floor_index = 0;
  const std::vector<Floor> before = p.floors();
  p.config_mut().floors.clear();
  // With an empty configuration list the sync returns 0 and leaves both the floors and the
  // selection unchanged.
  EXPECT_EQ(p.sync_floors_from_config(), 0u);
  EXPECT_EQ(p.floors(), before);
  EXPECT_EQ(p.selected_floor_index, 0u);
}

TEST(SyncFloorsFromConfig, SharedIdsActOnTheFirstMatch) {
  Project p = Project::make_default();
  p.floors_mut().emplace_back("ground", "Second ground");
  p.floors_mut()[0].add_element(element("r", "A", Rect{0, 0, 10, 10}));
  p.floors_mut()[0].add_element(element("r", "B", Rect{0, 0, 10, 10}));
  // Both configuration floors match the first floor with id "ground". Room "r" renames only the
  // first element with that id, whose centre (5,5) is already correct. Room "s" is appended to
  // floor 0, so the second "ground" floor stays empty.
  p.config_mut().floors = {FloorConfig{"ground", "", "", {{"r", RoomConfig{"Named", 5, 5, {}}}}},
                           FloorConfig{"ground", "", "", {{"s", RoomConfig{"S", 0, 0, {}}}}}};
  EXPECT_EQ(p.sync_floors_from_config(), 2u);
  EXPECT_EQ(p.floors()[0].elements[0].name, "Named");
  EXPECT_EQ(p.floors()[0].elements[1].name, "B");
  EXPECT_EQ(p.floors()[0].elements.size(), 3u);
  EXPECT_TRUE(p.floors()[1].elements.empty());
}

} // namespace
} // namespace plantora::document
