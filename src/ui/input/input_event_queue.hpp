#pragma once
// Input events wait here between frames. A frame takes them in order, but at most one change of
// each key or button: the toolkit sees only states per frame, so a press and its release in one
// frame would be lost, and two presses would count once. Likewise no modifier changes after a
// press of another key or a button's press or release in the same frame. What is left waits for
// the next frame.

#include "ui/input/input_events.hpp"

#include <deque>
#include <vector>

namespace plantora::ui {

class InputEventQueue {
public:
  void push(const InputEvent& event) { events_.push_back(event); }

  // The next frame's events: from the oldest on, up to the first event of a key or button that
  // already changed in this frame (a repeat counts as a change), or of a modifier key after a
  // press of another key or a button's change. Everything after it waits too,
  // so no event overtakes another.
  std::vector<InputEvent> take_frame();

  // Events wait: the window should draw another frame.
  bool waiting() const { return !events_.empty(); }

private:
  std::deque<InputEvent> events_;
};

} // namespace plantora::ui
