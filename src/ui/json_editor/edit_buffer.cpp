/*
 * Writes straight into the toolkit's internal state of a text box: its 16-bit and UTF-8 buffers,
 * its initial text and its stb undo stacks. adopt_outside_text works only on the box with the
 * focus; forget_stale_undo works only on boxes without it.
 */
#include "ui/json_editor/edit_buffer.hpp"

#include <imgui_internal.h>

#include <cstring>

namespace plantora::ui::json_editor {

namespace {

// A UTF-8 copy that is not valid counts as holding a different text.
bool holds(const ImGuiInputTextState& state, std::string_view text) {
  return state.TextAIsValid && static_cast<std::size_t>(state.CurLenA) == text.size() &&
         std::memcmp(state.TextA.Data, text.data(), text.size()) == 0;
}

void copy_into(ImVector<char>& out, std::string_view text) {
  out.resize(static_cast<int>(text.size()) + 1);
  std::memcpy(out.Data, text.data(), text.size());
  out[static_cast<int>(text.size())] = '\0';
}

// Empties both stacks: undo counts grow up from zero, while redo counts grow down from the array
// ends.
void forget_undo(ImGuiInputTextState& state) {
  state.Stb.undostate.undo_point = 0;
  state.Stb.undostate.undo_char_point = 0;
  state.Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  state.Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

} // namespace

bool adopt_outside_text(ImGuiID id, std::string_view text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state == nullptr || ImGui::GetActiveID() != id || holds(*state, text))
    return false;
  // 16-bit characters never outnumber the UTF-8 bytes.
  state->TextW.resize(static_cast<int>(text.size()) + 1);
  const char* end = text.data();
  state->CurLenW = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, text.data(),
                                     text.data() + text.size(), &end);
  // The byte length is what the conversion consumed, which may stop short of the whole text.
  state->CurLenA = static_cast<int>(end - text.data());
  copy_into(state->TextA, text);
  state->TextAIsValid = true;
  copy_into(state->InitialTextA, text);
  state->CursorClamp();
  forget_undo(*state);
  return true;
}

void forget_stale_undo(ImGuiID id, std::string_view text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state != nullptr && ImGui::GetActiveID() != id && !holds(*state, text))
    forget_undo(*state);
}

} // namespace plantora::ui::json_editor
