#pragma once
// Hands one frame's input events (input_event_queue.hpp) to Dear ImGui: key states and the
// modifiers derived from them, typed characters, the mouse buttons' states, the pointer's
// position and the wheel. Letter keys reach the toolkit by the letter the layout prints on them
// (`KeyEvent::letter`).

#include "ui/input/input_events.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct ImGuiIO;

namespace plantora::ui {

class ImGuiInputFeed {
public:
  // Applies the events in order. Keys and buttons without events keep their state in `io`.
  void apply(std::span<const InputEvent> events, ImGuiIO& io);

  // Every button's state and the pointer's position as the events so far left them, for a
  // backend that refills `io.MouseDown` and `io.MousePos` from the live device each frame: the
  // device is ahead of the events while some wait. Where the events leave no position (none
  // yet, or the pointer left the window), the backend's stays.
  void write_pointer(ImGuiIO& io) const;

private:
  void apply_key(const KeyEvent& e, ImGuiIO& io);

  std::array<bool, 5> buttons_down_{};
  std::optional<Vec2> pointer_;
  // Per key code, 1 + the slot its press set (0: none), so that its release clears that one.
  std::array<std::int16_t, 512> held_slots_{};
};

} // namespace plantora::ui
