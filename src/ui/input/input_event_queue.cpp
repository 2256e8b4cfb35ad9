#include "ui/input/input_event_queue.hpp"

#include <algorithm>
#include <utility>

namespace plantora::ui {

std::vector<InputEvent> InputEventQueue::take_frame() {
  // Keys and buttons seen in this frame; a frame carries a handful, so a list is enough.
  std::vector<std::pair<bool, int>> changed;
  std::size_t n = 0;
  for (const auto& event : events_) {
    std::pair<bool, int> source;
    if (const auto* key = std::get_if<KeyEvent>(&event))
      source = {true, key->key};
    else if (const auto* button = std::get_if<ButtonEvent>(&event))
      source = {false, button->button};
    else {
      ++n;
      continue;
    }
    // Keys without a code (-1) share one: one of them per frame.
    if (std::ranges::find(changed, source) != changed.end())
      break;
    changed.push_back(source);
    ++n;
  }
  const auto end = events_.begin() + static_cast<std::ptrdiff_t>(n);
  std::vector<InputEvent> frame(events_.begin(), end);
  events_.erase(events_.begin(), end);
  return frame;
}

} // namespace plantora::ui
