#pragma once
// The one adapter from Dear ImGui's IO to InputFrame. Call it right after submitting the
// interactive area (an InvisibleButton sensing the primary, secondary and middle buttons).

#include "ui/input/input_frame.hpp"

namespace plantora::ui {

// What the adapter remembers of one area between frames.
struct PointerTracker {
  int button = -1; // the button that pressed the area, while it is held
  bool dragging = false;
  bool double_pending = false; // the press was the second of a double click
  bool shift = false;          // Shift was held when the button went down
};

// Reads the last submitted item's interaction for this frame.
InputFrame read_item_input(PointerTracker& tracker);

// One wheel notch scrolls this many points, as a line of text would.
inline constexpr float SCROLL_POINTS_PER_LINE = 50.0f;

} // namespace plantora::ui
