#pragma once
// What the text box keeps between frames to colour only the lines on screen: a copy of the
// text it describes, where each line starts and how many columns it takes, and scan states
// from which colouring resumes. A changed text is compared with the copy and only the changed
// stretch is copied and scanned again; scan states behind it are kept and checked once a scan
// reaches them, so an edit far above the view costs no colouring of the lines in between.

#include "json/highlight.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::ui::json_editor {

class HighlightCache {
public:
  // Brings what it knows up to `text`.
  void refresh(std::string_view text);

  std::size_t line_count() const { return line_starts_.size(); }
  std::size_t line_begin(std::size_t line) const { return line_starts_[line]; }
  // End of the line's characters, before its line feed.
  std::size_t line_end(std::size_t line) const;
  std::string_view text() const { return text_; }
  // Columns of the widest line: characters, a tab counting four, carriage returns none.
  std::uint32_t widest_line_columns() const { return widest_; }

  // A scan that yields next the section holding `byte` (or nothing at the end of the text).
  // Remembers scan states on the way, for the next frames.
  json::JsonTokenScanner scanner_at(std::size_t byte);

private:
  void rebuild(std::string_view text);
  void splice(std::string_view text, std::size_t prefix, std::size_t suffix);
  void recount_columns(std::size_t first_line, std::size_t last_line);
  std::size_t line_of(std::size_t byte) const;

  std::string text_;
  std::vector<std::size_t> line_starts_{0};
  std::vector<std::uint32_t> line_columns_{0};
  std::uint32_t widest_ = 0;
  // Scan states at section starts, in text order. Those from `verified_` on lie behind the
  // last change: shifted with it, and trusted only once a fresh scan meets one of them.
  std::vector<json::JsonScanState> checkpoints_;
  std::size_t verified_ = 0;
};

} // namespace plantora::ui::json_editor
