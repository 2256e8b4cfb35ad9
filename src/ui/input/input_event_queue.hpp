#pragma once
// Input events wait here between frames. The toolkit sees only states per frame: one pointer
// position, one state per key and button, one set of modifiers. So a frame takes the events in
// order but stops where one more would change what an earlier one meant: a second change of a
// key or button (a press and its release would be lost, two presses would count once), a
// modifier change after a press of another key, a button's change, a wheel turn or a move, and a
// move after a key press, a button's change or a wheel turn (a press is seen where it happened).
// A button's release waits after a move, so that a drag's last step is not lost, and the move
// that first takes the pointer past the drag threshold since a press ends its frame, so that a
// drag starts in one frame and goes on in the next, as a slow one does. What is left waits for
// the next frame; no event overtakes another.

#include "ui/input/input_events.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace plantora::ui {

class InputEventQueue {
public:
  void push(const InputEvent& event) {
    events_.push_back(event);
    ++pushed_;
  }

  // The next frame's events, with the toolkit's drag threshold in logical pixels.
  std::vector<InputEvent> take_frame(float drag_threshold);

  // Events wait: the window should draw another frame.
  bool waiting() const { return !events_.empty(); }

  // The events pushed and taken so far: the events pushed before `pushed()` read n have all been
  // taken once `taken()` reads n or more.
  std::uint64_t pushed() const { return pushed_; }
  std::uint64_t taken() const { return pushed_ - events_.size(); }

private:
  std::deque<InputEvent> events_;
  std::uint64_t pushed_ = 0;
  // Where the events taken so far left the pointer (none before a move or after it left).
  std::optional<Vec2> pointer_;
  // A button went down and the pointer has not yet passed the threshold from `press_at_`.
  bool drag_pending_ = false;
  std::optional<Vec2> press_at_;
};

} // namespace plantora::ui
