/*
 * Tests the undo history and the functions that replay an action on an element list. Each test
 * builds Add, Remove or Modify actions around small square elements, pushes them onto a History
 * and checks what undo and redo hand back and how both stacks change. Separate tests run
 * apply_undo and apply_redo on plain vectors to check which ids remain and in what order. The
 * History and the element list are independent: moving an action between stacks never touches a
 * list, and replaying an action never touches a stack.
 */
#include "drawing/history.hpp"

#include <gtest/gtest.h>

namespace plantora::drawing {
namespace {

// Builds a 10 by 10 rect at the given x, so two elements can share an id and still differ in
// shape.
Element element(std::string id, std::string name = "", float x = 0) {
  Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = Rect{x, 0, 10, 10};
  return e;
}

std::vector<std::string> ids(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const Element& e : elements) {
    out.push_back(e.id);
  }
  return out;
}

using Ids = std::vector<std::string>;

// Pushes 101 actions and then undoes exactly 100, so the test takes MAX_HISTORY to be 100 and
// expects the oldest push, room_0, to be the one discarded.
TEST(History, KeepsTheNewestHundred) {
  History h;
  for (int i = 0; i < 101; ++i) {
    h.push(Action::add(element("room_" + std::to_string(i)), "ground"));
  }
  EXPECT_EQ(h.undo_stack().size(), MAX_HISTORY);
  std::string last;
  for (int i = 0; i < 100; ++i) {
    auto a = h.undo();
    ASSERT_TRUE(a.has_value()) << i;
    last = std::get<AddAction>(a->change).element.id;
  }
  EXPECT_EQ(last, "room_1"); // room_0 was dropped
  EXPECT_FALSE(h.undo().has_value());
  EXPECT_EQ(h.redo_stack().size(), 100u);
}

TEST(History, EmptyStacksGiveNothing) {
  History h;
  EXPECT_FALSE(h.undo().has_value());
  EXPECT_FALSE(h.redo().has_value());
  EXPECT_TRUE(h.undo_stack().empty());
  EXPECT_TRUE(h.redo_stack().empty());
}

// Undo hands back the newest action and moves it to the redo stack; redo moves it back unchanged,
// floor id included.
TEST(History, UndoRedoMoveBetweenStacksAndPushClearsRedo) {
  History h;
  h.push(Action::add(element("a"), "f"));
  h.push(Action::add(element("b"), "f"));

  auto undone = h.undo();
  ASSERT_TRUE(undone);
  EXPECT_EQ(std::get<AddAction>(undone->change).element.id, "b");
  EXPECT_EQ(h.undo_stack().size(), 1u);
  ASSERT_EQ(h.redo_stack().size(), 1u);

  auto redone = h.redo();
  ASSERT_TRUE(redone);
  EXPECT_EQ(std::get<AddAction>(redone->change).element.id, "b");
  EXPECT_EQ(redone->floor_id, "f");
  EXPECT_EQ(h.undo_stack().size(), 2u);
  EXPECT_TRUE(h.redo_stack().empty());

  ASSERT_TRUE(h.undo());
  // This push comes right after an undo, so it is what must empty the redo stack.
  h.push(Action::add(element("c"), "f"));
  EXPECT_FALSE(h.redo().has_value());
}

// After undoing d and then c, the undo stack holds a and b and the redo stack holds d and c;
// dropping "gone" removes a and c, which leaves b on one stack and d on the other.
TEST(History, DroppingAFloorForgetsItsStepsOnBothStacks) {
  History h;
  h.push(Action::add(element("a"), "gone"));
  h.push(Action::add(element("b"), "kept"));
  h.push(Action::add(element("c"), "gone"));
  h.push(Action::add(element("d"), "kept"));
  ASSERT_TRUE(h.undo());
  ASSERT_TRUE(h.undo());
  h.drop_floor("gone");
  ASSERT_EQ(h.undo_stack().size(), 1u);
  EXPECT_EQ(std::get<AddAction>(h.undo_stack()[0].change).element.id, "b");
  ASSERT_EQ(h.redo_stack().size(), 1u);
  EXPECT_EQ(std::get<AddAction>(h.redo_stack()[0].change).element.id, "d");
}

// Add and Delete labels use the element's name, while Modify uses the id passed to it and neither
// the before nor the after name.
TEST(ActionDescription, Labels) {
  EXPECT_EQ(Action::add(element("room_3", "Room 3"), "").description(), "Add Room 3");
  EXPECT_EQ(Action::remove(element("room_3", "Room 3"), "").description(), "Delete Room 3");
  EXPECT_EQ(
      Action::modify("room_3", element("room_3", "A"), element("room_3", "B"), "").description(),
      "Modify room_3");
}

// Each case undoes and then redoes on one copy of its list. Undoing an add removes every element
// with that id, so {b, a, b} becomes {a}. Redoing an add and undoing a delete both append at the
// end. A modify whose id is absent leaves the list as it is.
TEST(ApplyAction, UndoAndRedoOnElementList) {
  const Element a = element("a");
  const Element b = element("b");
  const Element c = element("c");
  const Element b_moved = element("b", "", 50);
  struct Case {
    const char* what;
    Action action;
    std::vector<Element> list;
    Ids after_undo;
    Ids after_redo; // applied to the list after undo
  };
  const Case cases[] = {
      {"add", Action::add(b, ""), {a, b, c}, {"a", "c"}, {"a", "c", "b"}},
      {"add removes every shared id", Action::add(b, ""), {b, a, b}, {"a"}, {"a", "b"}},
      {"delete comes back on top", Action::remove(b, ""), {a, c}, {"a", "c", "b"}, {"a", "c"}},
      {"modify of a missing element",
       Action::modify("x", a, b, ""),
       {a, c},
       {"a", "c"},
       {"a", "c"}},
  };
  for (const Case& k : cases) {
    std::vector<Element> list = k.list;
    apply_undo(k.action, list);
    EXPECT_EQ(ids(list), k.after_undo) << k.what;
    apply_redo(k.action, list);
    EXPECT_EQ(ids(list), k.after_redo) << k.what;
  }

  // Modify replaces the first element of the id only, with before / after.
  std::vector<Element> list{a, b_moved, b_moved};
  // The list holds b_moved twice; undo restores only the first one (index 1) to `b`, and redo
  // moves that same one back.
  const Action modify = Action::modify("b", b, b_moved, "");
  apply_undo(modify, list);
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], b_moved);
  apply_redo(modify, list);
  EXPECT_EQ(list[1], b_moved);
}

// apply_undo finds nothing to change for the id "gone", yet the History has already moved the
// action to redo, because the stacks do not depend on the list.
TEST(ApplyAction, ModifyOfDeletedElementStillMovesToRedo) {
  History h;
  h.push(Action::modify("gone", element("gone"), element("gone", "", 5), ""));
  std::vector<Element> list{element("other")};
  auto action = h.undo();
  ASSERT_TRUE(action);
  apply_undo(*action, list);
  EXPECT_EQ(ids(list), Ids{"other"});
  EXPECT_EQ(h.redo_stack().size(), 1u);
}

} // namespace
} // namespace plantora::drawing
