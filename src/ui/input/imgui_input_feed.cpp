#include "ui/input/imgui_input_feed.hpp"

#include "ui/input/key_codes.hpp"

#include <imgui.h>

namespace plantora::ui {

namespace {

constexpr bool is_letter_code(int key) {
  return key >= 'A' && key <= 'Z';
}

// The `io.KeysDown` slot of a key: letters by the layout's printed letter, as the program's own
// shortcuts, so the text fields' Ctrl+A and Ctrl+Z sit on the keys printed A and Z. A key in a
// letter's US place that prints no letter gives the toolkit no letter either; -1 for none.
int toolkit_slot(const KeyEvent& e) {
  if (e.letter != 0)
    return e.letter;
  return is_letter_code(e.key) ? -1 : e.key;
}

} // namespace

void ImGuiInputFeed::apply_key(const KeyEvent& e, ImGuiIO& io) {
  const bool known = e.key >= 0 && e.key < static_cast<int>(held_slots_.size());
  int slot = toolkit_slot(e);
  // A release frees what the press took, whatever the layout says now.
  if (e.action == KeyAction::Release && known && held_slots_[e.key] > 0)
    slot = held_slots_[e.key] - 1;
  if (slot < 0 || slot >= IM_ARRAYSIZE(io.KeysDown))
    return;
  // A repeat leaves the key down; the toolkit sees nothing new.
  if (e.action != KeyAction::Repeat) {
    io.KeysDown[slot] = e.action == KeyAction::Press;
    if (known)
      held_slots_[e.key] = static_cast<std::int16_t>(e.action == KeyAction::Press ? slot + 1 : 0);
  }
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
    } else if (const auto* pointer = std::get_if<PointerEvent>(&event)) {
      pointer_ = pointer->left ? std::nullopt : std::optional(pointer->pos);
      if (pointer_)
        io.MousePos = ImVec2(pointer_->x, pointer_->y);
    } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
      io.MouseWheelH += wheel->lines.x;
      io.MouseWheel += wheel->lines.y;
    }
  }
}

void ImGuiInputFeed::write_pointer(ImGuiIO& io) const {
  for (std::size_t i = 0; i < buttons_down_.size(); ++i)
    io.MouseDown[i] = buttons_down_[i];
  if (pointer_)
    io.MousePos = ImVec2(pointer_->x, pointer_->y);
}

} // namespace plantora::ui
