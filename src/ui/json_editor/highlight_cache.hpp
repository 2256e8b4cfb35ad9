#pragma once
// What the text box keeps between frames to colour only the lines on screen: a copy of the
// text it describes, where each line starts, and a scan state from which colouring resumes.

#include "json/highlight.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::ui::json_editor {

class HighlightCache {
public:
  // Rebuilds what it knows when `text` differs from the text seen last.
  void refresh(std::string_view text);

  std::size_t line_count() const { return line_starts_.size(); }
  std::size_t line_begin(std::size_t line) const { return line_starts_[line]; }
  // End of the line's characters, before its line feed.
  std::size_t line_end(std::size_t line) const;
  std::string_view text() const { return text_; }

  // A scan positioned at or before `byte`, on a section start.
  json::JsonTokenScanner scanner_before(std::size_t byte) const;
  // Remembers a scan state (at a section start) for the next frames.
  void remember(json::JsonTokenScanner::State state) { checkpoint_ = state; }

private:
  std::string text_;
  std::vector<std::size_t> line_starts_{0};
  json::JsonTokenScanner::State checkpoint_;
};

} // namespace plantora::ui::json_editor
