#pragma once
// Floating windows open inside the program's window: one that would open larger than it, or
// past its edge, is moved and if need be shrunk to fit. Once open, where the user puts it holds.

#include "ui/screen_geometry.hpp"

#include <vector>

namespace plantora::app {

// `window` moved inside `bounds`, and first made no larger than them.
ui::ScreenRect fit_inside(const ui::ScreenRect& window, const ui::ScreenRect& bounds);

// Where a window `width` wide opens beside `anchor` within `bounds`: to its right, else to its
// left, else to its right with the anchor moved left as far as both need.
struct SideBySide {
  float anchor_x = 0.0f; // the anchor's new left edge
  float x = 0.0f;        // the new window's left edge
};
SideBySide side_by_side(const ui::ScreenRect& anchor, float width, const ui::ScreenRect& bounds);

class OpenedWindowFitter {
public:
  // Call after the frame's windows: fits every movable top-level window in the first frame it
  // shows (a window that sizes itself shows one frame after it appears). True when one moved.
  bool fit_opened_windows();

private:
  std::vector<unsigned> shown_;     // the ids of the windows shown in the previous frame
  std::vector<unsigned> shown_now_; // this frame's, kept for its buffer
};

} // namespace plantora::app
