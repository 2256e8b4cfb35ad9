#include "ui/input/imgui_input_feed.hpp"

#include "ui/input/key_codes.hpp"

#include <imgui.h>

namespace plantora::ui {

namespace {

void apply_key(const KeyEvent& e, ImGuiIO& io) {
  if (e.key < 0 || e.key >= IM_ARRAYSIZE(io.KeysDown))
    return;
  // A repeat leaves the key down; the toolkit sees nothing new.
  if (e.action != KeyAction::Repeat)
    io.KeysDown[e.key] = e.action == KeyAction::Press;
  // From the keys' states, as the toolkit's own window backend does.
  const auto down = [&](int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; };
  io.KeyCtrl = down(keys::LeftControl, keys::RightControl);
  io.KeyShift = down(keys::LeftShift, keys::RightShift);
  io.KeyAlt = down(keys::LeftAlt, keys::RightAlt);
#ifdef _WIN32
  io.KeySuper = false;
#else
  io.KeySuper = down(keys::LeftSuper, keys::RightSuper);
#endif
}

} // namespace

void ImGuiInputFeed::apply(std::span<const InputEvent> events, ImGuiIO& io) {
  for (const auto& event : events) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
      apply_key(*key, io);
    } else if (const auto* button = std::get_if<ButtonEvent>(&event)) {
      if (button->button >= 0 && static_cast<std::size_t>(button->button) < buttons_down_.size()) {
        buttons_down_[static_cast<std::size_t>(button->button)] = button->down;
        io.MouseDown[button->button] = button->down;
      }
    } else if (const auto* c = std::get_if<CharEvent>(&event)) {
      io.AddInputCharacter(static_cast<unsigned int>(c->codepoint));
    }
  }
}

void ImGuiInputFeed::write_buttons(ImGuiIO& io) const {
  for (std::size_t i = 0; i < buttons_down_.size(); ++i)
    io.MouseDown[i] = buttons_down_[i];
}

} // namespace plantora::ui
