// Unsaved changes: every value the project file holds counts, a write that changes nothing does
// not, and a change counts until the project is marked saved again.

#include "document/unsaved_changes.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace plantora::document {
namespace {

// The fill is set so that the "fill" edit has a color to change through `->` and the "fill
// removed" edit has something to remove.
drawing::Element room(std::string id) {
  drawing::Element e;
  e.id = std::move(id);
  e.name = "Room";
  e.shape = drawing::Rect{10, 10, 50, 40};
  e.style.fill = drawing::Color{30, 30, 58, 255};
  e.style.stroke_width = 2.0f;
  return e;
}

// There are two elements so that swapping them or popping one changes the floor. Only the second
// element is grouped, so grouping the first and ungrouping the second each change something. The
// sync runs before `room_1` is edited, so the room and sensor edits below act on a room the floor
// already names. The sensor URL and the Home Assistant settings get values so that clearing the
// URL and replacing the token through `->` both differ from the saved state.
Project saved_project() {
  Project p = Project::make_default();
  Floor& f = p.current_floor_mut();
  f.elements = {room("room_1"), room("room_2")};
  f.elements[1].group_id = "g";
  p.sync_config_from_floors();
  p.config_mut().floors[0].rooms["room_1"].sensors["temperature"].url = "http://s/t";
  p.config_mut().home_assistant = HomeAssistantConfig{"http://ha", "token"};
  return p;
}

TEST(UnsavedChanges, EveryValueTheFileHoldsCounts) {
  using Edit = std::function<void(Project&)>;
  // This returns a reference so that each edit writes into the project in place rather than into a
  // copy.
  const auto element = [](Project& p) -> drawing::Element& {
    return p.current_floor_mut().elements[0];
  };
  // Each entry changes one value of `saved_project` and leaves the rest alone, so the test shows
  // which value made the change count.
  const std::pair<const char*, Edit> edits[] = {
      {"element name", [&](Project& p) { element(p).name = "Kitchen"; }},
      {"element id", [&](Project& p) { element(p).id = "room_9"; }},
      {"shape", [&](Project& p) { element(p).shape.translate(1, 0); }},
      {"fill", [&](Project& p) { element(p).style.fill->r = 31; }},
      {"fill removed", [&](Project& p) { element(p).style.fill.reset(); }},
      {"stroke", [&](Project& p) { element(p).style.stroke = drawing::Color{}; }},
      {"stroke width", [&](Project& p) { element(p).style.stroke_width = 3.0f; }},
      {"layer", [&](Project& p) { element(p).layer_id = 1; }},
      {"hidden", [&](Project& p) { element(p).visible = false; }},
      {"locked", [&](Project& p) { element(p).locked = true; }},
      {"rotation", [&](Project& p) { element(p).rotation = 0.5f; }},
      {"grouped", [&](Project& p) { element(p).group_id = "g"; }},
      {"ungrouped", [](Project& p) { p.current_floor_mut().elements[1].group_id.reset(); }},
      {"order",
       [](Project& p) {
         auto& es = p.current_floor_mut().elements;
         std::swap(es[0], es[1]);
       }},
      {"element removed", [](Project& p) { p.current_floor_mut().elements.pop_back(); }},
      {"floor name", [](Project& p) { p.current_floor_mut().name = "Upstairs"; }},
      {"floor id", [](Project& p) { p.current_floor_mut().id = "up"; }},
      {"view box", [](Project& p) { p.current_floor_mut().viewbox_width = 900.0f; }},
      {"background", [](Project& p) { p.current_floor_mut().background_svg = "plan.png"; }},
      {"layer added",
       [](Project& p) {
         p.current_floor_mut().layers.push_back({1, "Layer 1"});
       }},
      {"layer renamed", [](Project& p) { p.current_floor_mut().layers[0].name = "Walls"; }},
      {"layer hidden", [](Project& p) { p.current_floor_mut().layers[0].visible = false; }},
      {"layer locked", [](Project& p) { p.current_floor_mut().layers[0].locked = true; }},
      {"floor added", [](Project& p) { p.floors_mut().emplace_back("up", "Upstairs"); }},
      {"poll interval", [](Project& p) { p.config_mut().poll_interval = 60; }},
      {"room name", [](Project& p) { p.config_mut().floors[0].rooms["room_1"].name = "X"; }},
      {"sensor url",
       [](Project& p) {
         p.config_mut().floors[0].rooms["room_1"].sensors["temperature"].url = "";
       }},
      {"access token", [](Project& p) { p.config_mut().home_assistant->token = "other"; }},
      {"project name", [](Project& p) { p.name = "Office"; }},
  };
  // A fresh project and a fresh tracker for each edit keep one edit's change from counting for the
  // next.
  for (const auto& [what, edit] : edits) {
    Project p = saved_project();
    UnsavedChanges unsaved;
    unsaved.mark_saved(p);
    // The check before the edit shows that `mark_saved` followed by `refresh` reports nothing, so
    // the true result afterwards can only come from the edit.
    EXPECT_FALSE(unsaved.refresh(p)) << what;
    edit(p);
    EXPECT_TRUE(unsaved.refresh(p)) << what;
    EXPECT_TRUE(unsaved.any()) << what;
  }
}

TEST(UnsavedChanges, WritesThatChangeNothingDoNotCountAndAChangeCountsUntilSaved) {
  Project p = saved_project();
  UnsavedChanges unsaved;
  unsaved.mark_saved(p);
  // Taken for writing, left as they were; the current floor is no value of the document.
  p.current_floor_mut();
  p.config_mut();
  // A floor is added and removed again, and the selection moves to it and back. The end state
  // equals the saved one, so this must not count.
  p.floors_mut().emplace_back("up", "Upstairs");
  p.selected_floor_index = 1;
  p.floors_mut().pop_back();
  p.selected_floor_index = 0;
  EXPECT_FALSE(unsaved.refresh(p));

  // Changed and changed back: still a change until the next save.
  p.current_floor_mut().elements[0].locked = true;
  EXPECT_TRUE(unsaved.refresh(p));
  p.current_floor_mut().elements[0].locked = false;
  // The value is back as it was saved, yet the change still counts: only `mark_saved` clears it.
  EXPECT_TRUE(unsaved.refresh(p));
  unsaved.mark_saved(p);
  EXPECT_FALSE(unsaved.refresh(p));

  // A copy of the project, as an open replaces it, is the same document.
  Project copy = p;
  // The copy is compared by value, so a different `Project` object with the same contents shows no
  // change.
  EXPECT_FALSE(unsaved.refresh(copy));
}

} // namespace
} // namespace plantora::document
