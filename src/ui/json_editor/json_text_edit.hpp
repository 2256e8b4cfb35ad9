#pragma once
// The multi-line, tab-inserting text box of the configuration panel, coloured by the JSON
// scan. The toolkit's box draws everything but the glyphs; they are painted over it at the
// positions the box itself would use, so what is edited is exactly what is shown. The box grows
// to its whole text, so the scroll area around it scrolls both ways; while it has the focus it
// keeps it, also when the text is replaced from outside.

#include "ui/json_editor/highlight_cache.hpp"

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>

namespace plantora::ui::json_editor {

struct TextEditResult {
  bool changed = false; // typed, pasted, cut or deleted this frame
  bool focused = false; // the box holds the keyboard focus
};

// What the caller knows of how `text` came about: see `HighlightCache::refresh`.
struct TextOrigin {
  const document::TextPatch* patch = nullptr;
  std::optional<std::uint64_t> revision;
};

// `min_size`: the box is at least this large. Call it inside a scroll area with both bars.
TextEditResult show_json_text_edit(const char* label, std::string& text, ImVec2 min_size,
                                   HighlightCache& cache, const TextOrigin& origin = {});

} // namespace plantora::ui::json_editor
