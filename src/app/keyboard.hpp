#pragma once
// The keyboard pass of a frame: what was pressed, and which commands that asks for.

#include "ui/canvas/canvas_settings.hpp"

#include <optional>

namespace plantora::app {

// One frame's keyboard facts, read from the GUI input by `read_keyboard_input`.
struct KeyboardInput {
  bool text_field_focused = false;
  bool command_modifier = false;
  // Clipboard events; the paste event exists only while the system clipboard holds text.
  bool copy_event = false;
  bool cut_event = false;
  bool paste_event = false;
  bool s = false, o = false, z = false, y = false;
  bool delete_key = false, backspace = false;
  bool v = false, r = false, p = false, l = false, h = false, b = false;
};

struct KeyboardRequests {
  std::optional<ui::Tool> tool;
  bool save = false;
  bool open = false;
  bool undo = false;
  bool redo = false;
  bool copy = false;
  bool paste = false;
  bool remove = false;
  bool operator==(const KeyboardRequests&) const = default;
};

// The guards: editing keys are ignored while a text field has the focus; Ctrl+S and Ctrl+O act
// always; tool letters only without the command modifier.
KeyboardRequests keyboard_requests(const KeyboardInput& in, bool has_primary_selection,
                                   bool clipboard_nonempty);

// Reads the current ImGui frame's input. Call before any widget of the frame.
KeyboardInput read_keyboard_input();

} // namespace plantora::app
