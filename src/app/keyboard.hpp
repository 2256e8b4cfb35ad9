#pragma once
// The keyboard pass of a frame: what was pressed, and which commands that asks for.

#include "ui/canvas/canvas_settings.hpp"
#include "ui/input/input_events.hpp"
#include "ui/ports/shell.hpp"

#include <optional>
#include <span>

namespace plantora::app {

// The Command key counts as the command modifier on macOS; elsewhere the Super key is the
// system's own (Windows key) and only Ctrl counts.
#ifdef __APPLE__
inline constexpr bool SUPER_IS_COMMAND = true;
#else
inline constexpr bool SUPER_IS_COMMAND = false;
#endif

// One frame's keyboard facts. Each press or repeat counts with the modifiers held for it.
struct KeyboardInput {
  bool text_field_focused = false;
  // Clipboard keystrokes: Ctrl+C or Ctrl+Insert, Ctrl+X or Shift+Delete, Ctrl+V or Shift+Insert.
  bool copy_key = false;
  bool cut_key = false;
  bool paste_key = false;
  // S, O, Z and Y with the command modifier.
  bool save = false, open = false, undo = false, redo = false;
  // N, L and G with the command modifier alone; L and G with Shift too.
  bool new_project = false, lock = false, unlock = false, group = false, ungroup = false;
  bool delete_key = false, backspace = false;
  // Tool letters V, R, P, L, H and B without the command modifier, by the letter the layout
  // prints on the key.
  bool select_key = false, rectangle_key = false, polygon_key = false, line_key = false,
       pan_key = false, bezier_key = false;
};

struct KeyboardRequests {
  std::optional<ui::Tool> tool;
  bool save = false;
  bool open = false;
  bool undo = false;
  bool redo = false;
  bool copy = false;
  // Paste, once the system clipboard is found to hold text.
  bool paste = false;
  bool remove = false;
  // Each still subject to its menu item's enabling rule.
  bool lock = false;
  bool unlock = false;
  bool group = false;
  bool ungroup = false;
  bool new_project = false;
  bool operator==(const KeyboardRequests&) const = default;
};

// The guards: editing keys are ignored while a text field has the focus; Ctrl+S, Ctrl+O and
// Ctrl+N act always; tool letters only without the command modifier.
KeyboardRequests keyboard_requests(const KeyboardInput& in, bool has_primary_selection,
                                   bool clipboard_nonempty);

// Reads the presses and repeats among a frame's key events.
KeyboardInput read_keyboard_input(std::span<const ui::KeyEvent> events, bool text_field_focused,
                                  bool super_is_command = SUPER_IS_COMMAND);

// The frame's key events from the shell, the focus from the current ImGui frame. Call before any
// widget of the frame.
KeyboardInput read_keyboard_input(const ui::Shell& shell);

// A paste keystroke counts only while the system clipboard holds text that is not empty.
bool system_clipboard_holds_text(ui::Shell& shell);

} // namespace plantora::app
