#include "ui/input/input_event_queue.hpp"

#include "ui/input/key_codes.hpp"

#include <algorithm>
#include <utility>

namespace plantora::ui {

namespace {

bool is_modifier(int key) {
  return key >= keys::LeftShift && key <= keys::RightSuper;
}

bool past(Vec2 from, Vec2 to, float threshold) {
  const Vec2 d = to - from;
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

} // namespace

std::vector<InputEvent> InputEventQueue::take_frame(float drag_threshold) {
  // Keys and buttons seen in this frame; a frame carries a handful, so a list is enough.
  std::vector<std::pair<bool, int>> changed;
  // The toolkit takes the modifiers as the frame leaves them for every press in it, and for a
  // click at its release, so after a press or a button's change no modifier may change:
  // Ctrl+A sent as Ctrl, A, Ctrl up, A up, with Ctrl a frame ahead of the rest, would otherwise
  // read as a plain A, and Shift, down, up, Shift up as a plain click. Likewise it takes the
  // frame's last pointer position for all of them.
  bool acted = false; // a key was pressed, a button changed or the wheel turned
  bool moved = false;
  std::size_t n = 0;
  for (const auto& event : events_) {
    bool ends_frame = false;
    if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
      if (acted)
        break;
      moved = true;
      pointer_ = pointer->left ? std::nullopt : std::optional(pointer->pos);
      // The toolkit starts a drag in the first frame that ends past the threshold (or where
      // either end is unknown, for all the queue knows); what follows belongs to the drag.
      const bool within = pointer_ && press_at_ && !past(*press_at_, *pointer_, drag_threshold);
      if (drag_pending_ && !within) {
        drag_pending_ = false;
        ends_frame = true;
      }
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
      const bool modifier = is_modifier(key->key);
      if (modifier && (acted || moved))
        break;
      // Keys without a code (-1) share one: one of them per frame.
      const std::pair source{true, key->key};
      if (std::ranges::find(changed, source) != changed.end())
        break;
      changed.push_back(source);
      acted = acted || (key->pressed() && !modifier);
    } else if (const auto* button = std::get_if<ButtonEvent>(&event)) {
      const std::pair source{false, button->button};
      if ((moved && !button->down) || std::ranges::find(changed, source) != changed.end())
        break;
      changed.push_back(source);
      acted = true;
      drag_pending_ = button->down;
      press_at_ = pointer_;
    } else if (std::holds_alternative<WheelEvent>(event)) {
      acted = true;
    }
    ++n;
    if (ends_frame)
      break;
  }
  const auto end = events_.begin() + static_cast<std::ptrdiff_t>(n);
  std::vector<InputEvent> frame(events_.begin(), end);
  events_.erase(events_.begin(), end);
  return frame;
}

} // namespace plantora::ui
