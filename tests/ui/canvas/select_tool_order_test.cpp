// Select-tool cases that once went wrong: Shift with groups, and the order handles are tried in.

#include "ui/canvas/canvas_fixture.hpp"

#include <gtest/gtest.h>

namespace plantora::ui {
namespace {

using testing::CanvasFixture;
using testing::rect_element;
using Ids = std::unordered_set<std::string>;

// Shift+drag on a selected member of a group takes that member out of the selection and adds only
// the group's other members, so the member Shift removed stays where it is.
TEST(SelectToolOrder, ShiftDragOnASelectedGroupMemberLeavesItOut) {
  CanvasFixture f;
  f.floor.add_element(rect_element("a", 0, 0, 40, 40));
  f.floor.add_element(rect_element("b", 200, 0, 40, 40));
  f.element("a").group_id = f.element("b").group_id = "g";
  f.state.selected_ids = {"a", "b"};
  f.state.selected_id = "b";

  f.drag({10, 10}, {{15, 20}}, /*shift=*/true);

  EXPECT_EQ(f.state.selected_ids, (Ids{"b"}));
  EXPECT_EQ(f.state.selected_id, "b");
  EXPECT_EQ(f.element("a").shape, drawing::Shape(drawing::Rect{0, 0, 40, 40}));
  EXPECT_EQ(f.element("b").shape, drawing::Shape(drawing::Rect{205, 10, 40, 40}));
  // Only the moved member is recorded; the one Shift removed did not change.
  ASSERT_EQ(f.history.undo_stack().size(), 1u);
  EXPECT_EQ(std::get<drawing::ModifyAction>(f.history.undo_stack()[0].change).id, "b");
}

// A rotated rectangle's corners are tried in the order of its rotated corners (top-left,
// top-right, bottom-right, bottom-left). Where two corners lie within grab reach, as at the
// bottom edge of a narrow rectangle, the bottom-right one (3) wins over bottom-left (2).
TEST(SelectToolOrder, RotatedCornersAreTriedInCornerOrder) {
  CanvasFixture f;
  f.floor.add_element(rect_element("r", 100, 100, 10, 60));
  f.element("r").rotation = 0.3f;
  f.state.selected_id = "r";
  f.frame();
  const auto corners = f.element("r").rotated_corners();
  const Vec2 bottom_right = f.state.to_screen(corners[2]);
  const Vec2 bottom_left = f.state.to_screen(corners[3]);
  const Vec2 between = (bottom_right + bottom_left) * 0.5f; // 5 pixels from each

  EXPECT_EQ(f.state.handle_at(f.floor, between), Handle::BottomRight);
}

} // namespace
} // namespace plantora::ui
