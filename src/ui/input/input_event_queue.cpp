#include "ui/input/input_event_queue.hpp"

#include "ui/input/key_codes.hpp"

#include <algorithm>
#include <utility>

namespace plantora::ui {

namespace {

bool is_modifier(int key) {
  return key >= keys::LeftShift && key <= keys::RightSuper;
}

} // namespace

std::vector<InputEvent> InputEventQueue::take_frame() {
  // Keys and buttons seen in this frame; a frame carries a handful, so a list is enough.
  std::vector<std::pair<bool, int>> changed;
  // The toolkit takes the modifiers as the frame leaves them for every press in it, and for a
  // click at its release, so after a press or a button's change no modifier may change:
  // Ctrl+A sent as Ctrl, A, Ctrl up, A up, with Ctrl a frame ahead of the rest, would otherwise
  // read as a plain A, and Shift, down, up, Shift up as a plain click.
  bool acted = false; // a key was pressed or a button changed
  std::size_t n = 0;
  for (const auto& event : events_) {
    std::pair<bool, int> source;
    bool acts = false;
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
      if (acted && is_modifier(key->key))
        break;
      source = {true, key->key};
      acts = key->pressed() && !is_modifier(key->key);
    } else if (const auto* button = std::get_if<ButtonEvent>(&event)) {
      source = {false, button->button};
      acts = true;
    } else {
      ++n;
      continue;
    }
    // Keys without a code (-1) share one: one of them per frame.
    if (std::ranges::find(changed, source) != changed.end())
      break;
    changed.push_back(source);
    acted = acted || acts;
    ++n;
  }
  const auto end = events_.begin() + static_cast<std::ptrdiff_t>(n);
  std::vector<InputEvent> frame(events_.begin(), end);
  events_.erase(events_.begin(), end);
  return frame;
}

} // namespace plantora::ui
