#pragma once
// The toolkit's own edit buffer of a focused text box, kept in step with a text that was
// replaced from outside (a refill, an auto-sync, "Sync JSON from Canvas"). The box treats its
// buffer as the truth while it has the focus and writes it back every frame; without this, a
// refill would either be overwritten by the older copy or cost the box its focus.

#include <imgui.h>

#include <string_view>

struct ImGuiInputTextState;

namespace plantora::ui::json_editor {

// Puts `text` into the buffer of the box `id` while it has the focus and holds another text:
// the cursor and the selection stay, moved back to the end where they lie beyond it, and the
// box's undo steps and its Escape copy are dropped, as they belong to the older text.
// True when the buffer was replaced.
bool adopt_outside_text(ImGuiID id, std::string_view text);

// Before the box `id` may take the focus again: its remembered undo steps are dropped when the
// text changed meanwhile, so that undoing cannot bring back pieces of the older text.
void forget_stale_undo(ImGuiID id, std::string_view text);

} // namespace plantora::ui::json_editor
