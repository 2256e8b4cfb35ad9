#pragma once
// Hands one frame's input events (input_event_queue.hpp) to Dear ImGui: key states and the
// modifiers derived from them, typed characters, and the mouse buttons' states.

#include "ui/input/input_events.hpp"

#include <array>
#include <span>

struct ImGuiIO;

namespace plantora::ui {

class ImGuiInputFeed {
public:
  // Applies the events in order. Keys and buttons without events keep their state in `io`.
  void apply(std::span<const InputEvent> events, ImGuiIO& io);

  // Every button's state as the events so far left it, for a backend that refills
  // `io.MouseDown` from the live device each frame.
  void write_buttons(ImGuiIO& io) const;

private:
  std::array<bool, 5> buttons_down_{};
};

} // namespace plantora::ui
