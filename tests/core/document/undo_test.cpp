#include "document/undo.hpp"

#include <gtest/gtest.h>

namespace plantora::document {
namespace {

using drawing::Action;
using drawing::Element;

Element element(std::string id, float x = 0) {
  Element e;
  e.id = std::move(id);
  e.shape = drawing::Rect{x, 0, 10, 10};
  return e;
}

// Two floors whose elements share ids, as rooms numbered per floor do.
std::vector<Floor> two_floors() {
  std::vector<Floor> floors{Floor("ground", "Ground"), Floor("upstairs", "Upstairs")};
  floors[0].add_element(element("room_1"));
  floors[1].add_element(element("room_1", 300));
  return floors;
}

TEST(UndoOnFloors, ActsOnlyOnTheRecordingFloor) {
  struct Case {
    const char* what;
    Action action;
    std::size_t ground_after_undo, upstairs_after_undo;
    std::size_t ground_after_redo, upstairs_after_redo;
  };
  const Case cases[] = {
      {"add", Action::add(element("room_1"), "ground"), 0, 1, 1, 1},
      // Redo of a delete removes every element of the id, on that floor only.
      {"delete", Action::remove(element("room_1"), "upstairs"), 1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<Floor> floors = two_floors();
    EXPECT_TRUE(apply_undo_on_floors(c.action, floors)) << c.what;
    EXPECT_EQ(floors[0].elements.size(), c.ground_after_undo) << c.what;
    EXPECT_EQ(floors[1].elements.size(), c.upstairs_after_undo) << c.what;
    EXPECT_TRUE(apply_redo_on_floors(c.action, floors)) << c.what;
    EXPECT_EQ(floors[0].elements.size(), c.ground_after_redo) << c.what;
    EXPECT_EQ(floors[1].elements.size(), c.upstairs_after_redo) << c.what;
  }

  std::vector<Floor> floors = two_floors();
  const Action modify =
      Action::modify("room_1", element("room_1", 300), element("room_1", 50), "upstairs");
  EXPECT_TRUE(apply_redo_on_floors(modify, floors));
  EXPECT_EQ(floors[0].elements[0], element("room_1"));
  EXPECT_EQ(floors[1].elements[0], element("room_1", 50));
}

TEST(UndoOnFloors, UnknownFloorChangesNothing) {
  std::vector<Floor> floors = two_floors();
  const std::vector<Floor> before = floors;
  const Action add = Action::add(element("room_1"), "deleted floor");
  EXPECT_FALSE(apply_undo_on_floors(add, floors));
  EXPECT_FALSE(apply_redo_on_floors(add, floors));
  EXPECT_EQ(floors, before);
}

TEST(UndoOnFloors, FirstFloorOfTheIdOnly) {
  std::vector<Floor> floors{Floor("twin", "A"), Floor("twin", "B")};
  EXPECT_TRUE(apply_redo_on_floors(Action::add(element("x"), "twin"), floors));
  EXPECT_EQ(floors[0].elements.size(), 1u);
  EXPECT_TRUE(floors[1].elements.empty());
}

} // namespace
} // namespace plantora::document
