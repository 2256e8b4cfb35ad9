/*
 * Turns a frame's key events into keyboard facts, and those facts into command requests.
 * read_keyboard_input scans only presses and repeats, sorting each by the modifiers held for it
 * into clipboard, command-letter, deletion and tool-letter flags. keyboard_requests then applies
 * the guards: text-field focus, whether there is a primary selection, and whether the clipboard
 * holds anything. The shell overload takes the focus from ImGui and so has to run before the
 * frame's widgets.
 */
#include "app/keyboard.hpp"

#include "ui/input/key_codes.hpp"

#include <imgui.h>

namespace plantora::app {

KeyboardRequests keyboard_requests(const KeyboardInput& in, bool has_primary_selection,
                                   bool clipboard_nonempty) {
  KeyboardRequests out;
  // Save, open and new project are copied below without this guard; every other request needs it.
  const bool editing = !in.text_field_focused;
  // A cut also sets copy, so the caller can copy first and drop the delete when the copy fails.
  if (editing && has_primary_selection && (in.copy_key || in.cut_key))
    out.copy = true;
  if (editing && has_primary_selection && in.cut_key)
    out.remove = true;
  if (editing && clipboard_nonempty && in.paste_key)
    out.paste = true;
  out.save = in.save;
  out.open = in.open;
  out.new_project = in.new_project;
  out.lock = editing && in.lock;
  out.unlock = editing && in.unlock;
  out.group = editing && in.group;
  out.ungroup = editing && in.ungroup;
  out.undo = editing && in.undo;
  out.redo = editing && in.redo;
  if (editing) {
    // Shift+Delete reaches here as well, so with a primary selection it both copies and removes.
    if ((in.delete_key || in.backspace) && has_primary_selection)
      out.remove = true;
    using ui::Tool;
    // Fixed order; the last pressed key wins.
    const std::pair<bool, Tool> keys[] = {
        {in.select_key, Tool::Select},   {in.rectangle_key, Tool::Rectangle},
        {in.polygon_key, Tool::Polygon}, {in.line_key, Tool::Line},
        {in.pan_key, Tool::Pan},         {in.bezier_key, Tool::Bezier}};
    // Array order, not press order, decides: R and H in one frame leave Tool::Pan, which comes
    // later.
    for (const auto& [pressed, tool] : keys)
      if (pressed)
        out.tool = tool;
  }
  return out;
}

KeyboardInput read_keyboard_input(std::span<const ui::KeyEvent> events, bool text_field_focused,
                                  bool super_is_command) {
  namespace k = ui::keys;
  using namespace ui::mods;
  KeyboardInput in;
  in.text_field_focused = text_field_focused;
  for (const auto& e : events) {
    if (!e.pressed())
      continue;
    // On macOS Super, the Command key, counts as the command modifier; elsewhere only Control
    // does.
    const bool command = e.held(Control) || (super_is_command && e.held(Super));
    // The text fields' own alternatives: one modifier alone with Insert or Delete.
    const bool ctrl_only = e.held(Control) && !e.held(Shift | Alt);
    const bool shift_only = e.held(Shift) && !e.held(Control | Alt);
    if (e.key == k::Insert) {
      in.copy_key |= ctrl_only;
      in.paste_key |= shift_only;
    } else if (e.key == k::Delete) {
      // Delete and Backspace are recorded whatever modifiers are held; keyboard_requests decides
      // whether they remove anything.
      in.delete_key = true;
      in.cut_key |= shift_only;
    } else if (e.key == k::Backspace) {
      in.backspace = true;
    }
    // A command press never reaches the tool letters: the continue skips them, so Ctrl+V pastes
    // instead of choosing Select.
    if (command) {
      // The menus' Ctrl+N, Ctrl+L, Ctrl+Shift+L, Ctrl+G and Ctrl+Shift+G, with no other modifier.
      if (!e.held(Alt) && (super_is_command || !e.held(Super))) {
        const bool shift = e.held(Shift);
        in.new_project |= e.letter == 'N' && !shift;
        in.lock |= e.letter == 'L' && !shift;
        in.unlock |= e.letter == 'L' && shift;
        in.group |= e.letter == 'G' && !shift;
        in.ungroup |= e.letter == 'G' && shift;
      }
      switch (e.letter) {
      case 'C':
        in.copy_key = true;
        break;
      case 'X':
        in.cut_key = true;
        break;
      case 'V':
        in.paste_key = true;
        break;
      case 'S':
        in.save = true;
        break;
      case 'O':
        in.open = true;
        break;
      case 'Z':
        in.undo = true;
        break;
      case 'Y':
        in.redo = true;
        break;
      default:
        break;
      }
      continue;
    }
    switch (e.letter) {
    case 'V':
      in.select_key = true;
      break;
    case 'R':
      in.rectangle_key = true;
      break;
    case 'P':
      in.polygon_key = true;
      break;
    case 'L':
      in.line_key = true;
      break;
    case 'H':
      in.pan_key = true;
      break;
    case 'B':
      in.bezier_key = true;
      break;
    default:
      break;
    }
  }
  return in;
}

KeyboardInput read_keyboard_input(const ui::Shell& shell) {
  // WantTextInput at the start of the frame tells whether a text edit held the keyboard focus
  // in the previous frame, which is the focus the keys of this frame were typed into.
  return read_keyboard_input(shell.key_events(), ImGui::GetIO().WantTextInput);
}

// An absent clipboard text and an empty one both count as no text.
bool system_clipboard_holds_text(ui::Shell& shell) {
  const auto text = shell.clipboard_text();
  return text && !text->empty();
}

} // namespace plantora::app
