#pragma once
// Key, mouse-button, pointer, wheel and character events as the window system reports them, kept
// in order until a frame takes them (input_event_queue.hpp). Key codes and modifier bits are
// GLFW's.

#include "ui/screen_geometry.hpp"

#include <cstdint>
#include <variant>

namespace plantora::ui {

enum class KeyAction : std::uint8_t { Release, Press, Repeat };

// Modifier bits of an event: the keys held when it happened.
namespace mods {
inline constexpr int Shift = 0x1;
inline constexpr int Control = 0x2;
inline constexpr int Alt = 0x4;
inline constexpr int Super = 0x8;
} // namespace mods

struct KeyEvent {
  int key = -1; // key position (US layout names), -1 when the window system has none for it
  KeyAction action = KeyAction::Press;
  int mods = 0;
  // The letter the current layout prints on the key, 'A' to 'Z', or 0 when it prints none.
  char letter = 0;

  bool pressed() const { return action != KeyAction::Release; }
  bool held(int bits) const { return (mods & bits) != 0; }
  bool operator==(const KeyEvent&) const = default;
};

struct ButtonEvent {
  int button = 0;
  bool down = false;
  bool operator==(const ButtonEvent&) const = default;
};

// The pointer moved to `pos` (logical pixels from the window's top left), or, with `left`, left
// the window: then the window system's own reading holds until it moves again.
struct PointerEvent {
  Vec2 pos;
  bool left = false;
  bool operator==(const PointerEvent&) const = default;
};

// A turn of the wheel in lines; positive y turns away from the user.
struct WheelEvent {
  Vec2 lines;
  bool operator==(const WheelEvent&) const = default;
};

// A typed character: it takes its place among the keys so text and keys keep their order.
struct CharEvent {
  char32_t codepoint = 0;
  bool operator==(const CharEvent&) const = default;
};

using InputEvent = std::variant<KeyEvent, ButtonEvent, CharEvent, PointerEvent, WheelEvent>;

// The printed letter of a key, from the layout's name of the key when that is one ASCII
// character; otherwise (no name, or a letter of another script) the letter of the key's
// position, so that layouts without Latin letters keep the usual places.
char layout_letter(const char* key_name, int key);

} // namespace plantora::ui
