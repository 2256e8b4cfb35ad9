#include "app/keyboard.hpp"

#include "ui/input/key_codes.hpp"

#include <imgui.h>

namespace plantora::app {

KeyboardRequests keyboard_requests(const KeyboardInput& in, bool has_primary_selection,
                                   bool clipboard_nonempty) {
  KeyboardRequests out;
  const bool editing = !in.text_field_focused;
  if (editing && has_primary_selection && (in.copy_event || in.cut_event))
    out.copy = true;
  if (editing && has_primary_selection && in.cut_event)
    out.remove = true;
  if (editing && clipboard_nonempty && in.paste_event)
    out.paste = true;
  if (in.command_modifier) {
    out.save = in.s;
    out.open = in.o;
    out.undo = editing && in.z;
    out.redo = editing && in.y;
  }
  if (editing) {
    if ((in.delete_key || in.backspace) && has_primary_selection)
      out.remove = true;
    if (!in.command_modifier) {
      using ui::Tool;
      // Fixed order; the last pressed key wins.
      const std::pair<bool, Tool> keys[] = {{in.v, Tool::Select},  {in.r, Tool::Rectangle},
                                            {in.p, Tool::Polygon}, {in.l, Tool::Line},
                                            {in.h, Tool::Pan},     {in.b, Tool::Bezier}};
      for (const auto& [pressed, tool] : keys)
        if (pressed)
          out.tool = tool;
    }
  }
  return out;
}

KeyboardInput read_keyboard_input() {
  const ImGuiIO& io = ImGui::GetIO();
  auto pressed = [](int slot) { return ImGui::IsKeyPressed(slot, true); };
  namespace k = ui::keys;
  KeyboardInput in;
  // WantTextInput at the start of the frame tells whether a text edit held the keyboard focus
  // in the previous frame, which is the focus the keys of this frame were typed into.
  in.text_field_focused = io.WantTextInput;
  in.command_modifier = io.KeyCtrl || io.KeySuper;
  // Dear ImGui 1.86 has no clipboard events: they are the Ctrl+C, Ctrl+X and Ctrl+V presses, and
  // a paste only while the system clipboard (read through ImGui's clipboard hook, which the window
  // shell installs) holds non-empty text.
  if (in.command_modifier) {
    in.copy_event = pressed(k::letter('C'));
    in.cut_event = pressed(k::letter('X'));
    if (pressed(k::letter('V'))) {
      const char* text = ImGui::GetClipboardText();
      in.paste_event = text != nullptr && *text != '\0';
    }
  }
  in.s = pressed(k::letter('S'));
  in.o = pressed(k::letter('O'));
  in.z = pressed(k::letter('Z'));
  in.y = pressed(k::letter('Y'));
  in.delete_key = pressed(k::Delete);
  in.backspace = pressed(k::Backspace);
  in.v = pressed(k::letter('V'));
  in.r = pressed(k::letter('R'));
  in.p = pressed(k::letter('P'));
  in.l = pressed(k::letter('L'));
  in.h = pressed(k::letter('H'));
  in.b = pressed(k::letter('B'));
  return in;
}

} // namespace plantora::app
