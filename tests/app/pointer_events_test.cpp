// Clicks and drags from the queued events of whole frames: a click acts with Shift held at its
// press or its release, and a gesture acts as a slow one, however the events are split into
// frames.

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

// What a gesture leaves behind, but for the ids that come from the UUID source.
struct Outcome {
  std::vector<drawing::Shape> shapes;
  std::vector<drawing::Point2> polygon, bezier;
  std::unordered_set<std::string> selected;
  std::size_t history = 0;
  bool idle = false;
  bool operator==(const Outcome&) const = default;
};

// A gesture that reaches the window at once, as it does after a slow frame, draws, moves,
// resizes, clicks and double-clicks as one sent an event a frame does, wherever the frames fall
// within it; a key keeps its place among the pointer's events.
TEST_F(PointerEventsTest, ABurstGestureActsAsASlowOneAtEveryFrameBoundary) {
  using ui::Tool;
  const auto at = [&](float x, float y) {
    return ui::PointerEvent{{screen(x, y).x, screen(x, y).y}};
  };
  const ui::ButtonEvent down{0, true};
  const ui::ButtonEvent up{0, false};
  // From `from` to `to` in floor units, the first step within the drag threshold.
  const auto drag = [&](float fx, float fy, float tx, float ty) {
    const auto step = [&](float k) { return at(fx + (tx - fx) * k, fy + (ty - fy) * k); };
    return std::vector<ui::InputEvent>{at(fx, fy), down, at(fx + 1, fy), step(0.3f), step(0.6f),
                                       step(1.0f), up};
  };
  const struct {
    const char* name;
    Tool tool;
    std::vector<ui::InputEvent> events;
  } gestures[] = {
      {"draw", Tool::Rectangle, drag(500, 300, 610, 390)},
      {"move", Tool::Select, drag(150, 150, 213, 191)},
      {"resize", Tool::Select, drag(200, 200, 263, 231)},
      {"click", Tool::Select, {at(350, 150), down, up}},
      // The path's fourth point, then its fifth with the double click that finishes it.
      {"double click", Tool::Bezier, {at(600, 500), down, up, down, up}},
      // Escape drops the polygon's points before the click starts a new one.
      {"escape, click",
       Tool::Polygon,
       {ui::KeyEvent{k::Escape, KeyAction::Press}, ui::KeyEvent{k::Escape, KeyAction::Release},
        at(600, 500), down, up}},
  };
  const auto start = floor().elements;
  const auto outcome = [&] {
    Outcome o{{},
              app.canvas.polygon_points,
              app.canvas.bezier_points,
              app.canvas.selected_ids,
              app.history.undo_stack().size(),
              app.canvas.drag_mode == ui::DragMode::Idle};
    for (const auto& e : floor().elements)
      o.shapes.push_back(e.shape);
    return o;
  };
  for (const auto& g : gestures) {
    std::optional<Outcome> slow;
    // Bit i: a frame is drawn after event i. All set is the slow gesture, which comes first.
    const unsigned gaps = static_cast<unsigned>(g.events.size()) - 1;
    for (unsigned mask = (1u << gaps) - 1;; --mask) {
      SCOPED_TRACE(::testing::Message() << g.name << ", frames after " << mask);
      floor().elements = start;
      app.canvas.selected_ids = {"room_1"};
      app.canvas.selected_id = "room_1";
      app.canvas.polygon_points = {{400, 400}, {450, 450}};
      app.canvas.drawing_polygon = true;
      app.canvas.bezier_points = {{400, 400}, {450, 450}, {500, 400}};
      app.canvas.drawing_bezier = true;
      app.canvas_settings.tool = g.tool;
      app.history = drawing::History();
      const Outcome before = outcome();
      // Long enough that no press makes a double click with the last gesture's.
      imgui.io().DeltaTime = 1.0f;
      frame();
      imgui.io().DeltaTime = 1.0f / 60.0f;
      for (std::size_t i = 0; i < g.events.size(); ++i) {
        input.push(g.events[i]);
        if (mask >> i & 1u)
          frame();
      }
      run_input();
      if (!slow) {
        slow = outcome();
        ASSERT_NE(*slow, before);
        ASSERT_TRUE(slow->idle);
      }
      EXPECT_EQ(outcome(), *slow);
      if (mask == 0)
        break;
    }
  }
}

} // namespace
} // namespace plantora::testing
