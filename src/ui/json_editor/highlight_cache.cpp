#include "ui/json_editor/highlight_cache.hpp"

#include <cstring>

namespace plantora::ui::json_editor {

void HighlightCache::refresh(std::string_view text) {
  if (text == text_)
    return;
  text_.assign(text);
  line_starts_.assign(1, 0);
  const char* base = text_.data();
  const char* end = base + text_.size();
  for (const char* p = base; p < end;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr)
      break;
    p = static_cast<const char*>(nl) + 1;
    line_starts_.push_back(static_cast<std::size_t>(p - base));
  }
  checkpoint_ = {};
}

std::size_t HighlightCache::line_end(std::size_t line) const {
  return line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : text_.size();
}

json::JsonTokenScanner HighlightCache::scanner_before(std::size_t byte) const {
  return json::JsonTokenScanner(text_, checkpoint_.pos <= byte ? checkpoint_
                                                               : json::JsonTokenScanner::State{});
}

} // namespace plantora::ui::json_editor
