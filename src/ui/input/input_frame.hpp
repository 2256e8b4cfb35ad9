#pragma once
// One frame of pointer and keyboard input as one interactive area of the canvas sees it.
// Built from the GUI toolkit by one adapter (imgui_input.hpp) and by hand in tests.

#include "ui/screen_geometry.hpp"

#include <optional>

namespace plantora::ui {

struct InputFrame {
  bool hovered = false;           // the pointer is over the area (and no other area took it)
  bool clicked = false;           // primary press and release without moving past the threshold
  bool double_clicked = false;    // comes with the second of two quick clicks
  bool secondary_clicked = false; // the same with the secondary button
  bool drag_started = false;      // the pointer moved past the threshold while pressed
  bool dragged = false;           // a drag is under way (its first frame included), any button
  bool drag_stopped = false;      // the button of a drag was released this frame
  Vec2 drag_delta;                // pointer movement of this frame while dragged
  Vec2 scroll_delta;              // raw wheel delta in points; positive y turns away from the user
  bool middle_down = false;
  bool shift = false; // held now, or when the button of the press, click or drag went down
  bool escape_pressed = false;
  // Where the pointer is while it presses, clicks or drags the area. In the first frame of a drag
  // it is where the button went down, so a drag acts on what was pressed.
  std::optional<Vec2> interact_pos;
  std::optional<Vec2> hover_pos; // known only while hovered
};

} // namespace plantora::ui
