// Clicks from the queued events of whole frames: a click acts with Shift held at its press or
// its release, however the events are split into frames.

#include "app_fixture.hpp"

#include <unordered_set>

namespace plantora::testing {
namespace {

namespace k = ui::keys;
using ui::KeyAction;

class PointerEventsTest : public AppTest {
protected:
  PointerEventsTest() {
    floor().elements = {rect_element("room_1", "Hall", 100, 100, 100, 100),
                        rect_element("room_2", "Kitchen", 300, 100, 100, 100)};
    frame();
  }

  document::Floor& floor() { return app.project.current_floor_mut(); }

  ImVec2 screen(float x, float y) const {
    return ImVec2(app.canvas.origin.x + x * app.canvas.scale,
                  app.canvas.origin.y + y * app.canvas.scale);
  }

  // The gesture's first `split` events, one frame, the rest, and frames until nothing waits.
  void send(const std::vector<ui::InputEvent>& events, std::size_t split) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (i == split)
        frame();
      input.push(events[i]);
    }
    run_input();
  }
};

TEST_F(PointerEventsTest, AShiftClickAddsAtEveryFrameBoundary) {
  const ui::KeyEvent shift{k::LeftShift, KeyAction::Press, 0, 0};
  const ui::KeyEvent shift_up{k::LeftShift, KeyAction::Release, ui::mods::Shift, 0};
  const ui::ButtonEvent down{0, true};
  const ui::ButtonEvent up{0, false};
  // As automation sends it, and as a busy window finds a person's gesture waiting; Shift may
  // also be let go before the button.
  for (const bool shift_up_first : {false, true})
    for (std::size_t split = 0; split <= 4; ++split) {
      SCOPED_TRACE(::testing::Message()
                   << "split " << split << " shift up first " << shift_up_first);
      const std::vector<ui::InputEvent> shift_click =
          shift_up_first ? std::vector<ui::InputEvent>{shift, down, shift_up, up}
                         : std::vector<ui::InputEvent>{shift, down, up, shift_up};
      app.canvas.selected_ids = {"room_1"};
      app.canvas.selected_id = "room_1";
      imgui.mouse_to(screen(350, 150));
      frame();
      send(shift_click, split);
      EXPECT_EQ(app.canvas.selected_ids, (std::unordered_set<std::string>{"room_1", "room_2"}));
      EXPECT_EQ(app.canvas.selected_id, "room_2");
      // Shift is let go: a plain click beside the rooms empties the selection.
      imgui.mouse_to(screen(250, 300));
      frame();
      send({down, up}, split);
      EXPECT_TRUE(app.canvas.selected_ids.empty());
    }
}

} // namespace
} // namespace plantora::testing
