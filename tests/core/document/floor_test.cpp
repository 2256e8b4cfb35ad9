/*
 * Checks three things about Floor: the defaults of a new floor, how next_room_id and next_room_ids
 * pick room ids that are not taken from the ids already on the floor, and which elements
 * visible_elements returns given element and layer flags. The helpers build bare elements with
 * only an id, a layer and a visibility flag, and floors holding one such element per given id.
 * Room ids are exercised up to and past the largest 64-bit number, 18446744073709551615, to show
 * that ids keep growing there.
 */
#include "document/floor.hpp"

#include <gtest/gtest.h>

namespace plantora::document {
namespace {

// Every field other than these three keeps its default, so the floor tests depend only on ids and
// flags.
drawing::Element element(std::string id, std::uint64_t layer = 0, bool visible = true) {
  drawing::Element e;
  e.id = std::move(id);
  e.layer_id = layer;
  e.visible = visible;
  return e;
}

// Elements go in through add_element in the order given.
Floor floor_with_ids(std::initializer_list<const char*> ids) {
  Floor f("f", "F");
  for (const char* id : ids) {
    f.add_element(element(id));
  }
  return f;
}

TEST(Floor, NewFloorHasTheDefaultLayerAndViewBox) {
  const Floor f("ground", "Ground Floor");
  EXPECT_EQ(f.id, "ground");
  EXPECT_EQ(f.name, "Ground Floor");
  EXPECT_TRUE(f.elements.empty());
  ASSERT_EQ(f.layers.size(), 1u);
  EXPECT_EQ(f.layers[0], (drawing::Layer{0, "Layer 0", true, false}));
  EXPECT_EQ(f.viewbox_width, 800.0f);
  EXPECT_EQ(f.viewbox_height, 500.0f);
  EXPECT_FALSE(f.background_svg.has_value());
}

TEST(Floor, NextRoomId) {
  struct Case {
    std::initializer_list<const char*> ids;
    const char* next;
  };
  // Only well-formed room_ numbers raise the result. Leading zeros are read as part of the number,
  // so room_007 gives room_8. A number too large for 64 bits, such as 99999999999999999999, does
  // not raise it, and with room_4 the next id is room_5. Yet ids just past 18446744073709551615
  // are stepped over, so an existing id is never handed out again.
  const Case cases[] = {
      {{}, "room_1"},
      {{"room_", "room_x", "room_+", "room_-4", "room_4a", "Room_5", "line_3", "room_ 3",
        "room_1.5", "room_++2", "room_2+"},
       "room_1"},
      {{"room_3", "room_10", "room_+7"}, "room_11"},
      {{"room_007", "room_2"}, "room_8"},
      {{"room_99999999999999999999", "room_4"}, "room_5"},
      {{"room_18446744073709551614"}, "room_18446744073709551615"},
      {{"room_0000000000000000000000000000042"}, "room_43"},
      // Past 64 bits the number keeps growing instead of repeating an id.
      {{"room_18446744073709551615"}, "room_18446744073709551616"},
      {{"room_18446744073709551615", "room_18446744073709551616", "room_18446744073709551617"},
       "room_18446744073709551618"},
  };
  for (const Case& c : cases) {
    const Floor f = floor_with_ids(c.ids);
    // The first id names the case in a failure message.
    EXPECT_EQ(f.next_room_id(), c.next) << (c.ids.size() ? *c.ids.begin() : "(none)");
  }
}

// Many ids at once are those that adding the rooms one by one would give, across the 64-bit edge.
TEST(Floor, NextRoomIdsAreThoseOfOneAfterAnother) {
  // The last start has a gap at ...616 and ...618, so the batch must fill such holes exactly as
  // single calls would.
  const std::initializer_list<const char*> starts[] = {
      {},
      {"room_3", "room_+7"},
      {"room_18446744073709551613"},
      {"room_18446744073709551615", "room_18446744073709551617", "room_18446744073709551619"},
  };
  for (const auto& ids : starts) {
    Floor one_by_one = floor_with_ids(ids);
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
      expected.push_back(one_by_one.next_room_id());
      one_by_one.add_element(element(expected.back()));
    }
    EXPECT_EQ(floor_with_ids(ids).next_room_ids(5), expected);
  }
}

// An element shows when its own flag is set and a visible layer carries its id. A locked layer
// still shows. A missing layer id, 7 here, hides. Id 1 is listed twice, and its visible twin is
// enough to show "on twin layer".
TEST(Floor, VisibleElementsFollowElementAndLayerFlags) {
  Floor f("f", "F");
  f.layers.push_back({1, "hidden", false, false});
  f.layers.push_back({2, "locked", true, true});
  f.layers.push_back({1, "twin of hidden", true, false});
  f.add_element(element("shown", 0));
  f.add_element(element("self hidden", 0, false));
  f.add_element(element("on twin layer", 1));
  f.add_element(element("no such layer", 7));
  f.add_element(element("on locked layer", 2));

  std::vector<std::string> got;
  for (const drawing::Element* e : f.visible_elements()) {
    got.push_back(e->id);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"shown", "on twin layer", "on locked layer"}));

  // With every layer hidden, nothing shows even though the elements' own flags are still set.
  for (drawing::Layer& l : f.layers) {
    l.visible = false;
  }
  EXPECT_TRUE(f.visible_elements().empty());
}

} // namespace
} // namespace plantora::document
