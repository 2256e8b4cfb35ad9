#pragma once
// The monospace font of the configuration text, added to the font atlas by whoever builds it.

#include <imgui.h>

namespace plantora::ui {

// Adds the monospace font (before the atlas is built); none when its file is missing, and the
// text box then uses the default font.
ImFont* add_json_editor_font(ImGuiIO& io, float size_pixels = 14.0f);
// The font added above in the current context's atlas, or none.
ImFont* json_editor_font();

} // namespace plantora::ui
