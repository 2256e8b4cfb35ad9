#pragma once
// What the text box keeps between frames to colour only the lines on screen: a copy of the
// text it describes, where each line starts and how many columns it takes, and scan states
// from which colouring resumes. A changed text is compared with the copy and only the changed
// stretch is copied and scanned again; scan states behind it are kept and checked once a scan
// reaches them, so an edit far above the view costs no colouring of the lines in between.
// A text whose producer can tell how it came from the copy's text is patched instead.

#include "document/text_patch.hpp"
#include "json/highlight.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plantora::ui::json_editor {

class HighlightCache {
public:
  // Brings what it knows up to `text`. `revision`, when known, names `text` as the producer's
  // output of that revision, unchanged since; `patch`, when given, is the producer's last patch.
  // The patch is used only when it leads from the copy's revision to `revision`; otherwise
  // `text` is compared with the copy.
  void refresh(std::string_view text, const document::TextPatch* patch = nullptr,
               std::optional<std::uint64_t> revision = std::nullopt);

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
  void apply_patch(const std::vector<document::TextEdit>& edits);
  void patch_lines_in_place(const std::vector<document::TextEdit>& edits);
  void patch_lines(const std::vector<document::TextEdit>& edits);
  void shift_checkpoints(std::size_t prefix, std::size_t old_end, std::ptrdiff_t delta);
  void recount_columns(std::size_t first_line, std::size_t last_line);
  std::size_t line_of(std::size_t byte) const;

  std::string text_;
  std::vector<std::size_t> line_starts_{0};
  std::vector<std::uint32_t> line_columns_{0};
  // Reused by `apply_patch`, so a patch allocates nothing.
  std::vector<std::size_t> spare_starts_;
  std::vector<std::uint32_t> spare_columns_;
  std::vector<std::pair<std::size_t, std::size_t>> recount_;
  // The producer's revision of `text_`, while it is known.
  std::optional<std::uint64_t> revision_;
  std::uint32_t widest_ = 0;
  // Scan states at section starts, in text order. Those from `verified_` on lie behind the
  // last change: shifted with it, and trusted only once a fresh scan meets one of them.
  std::vector<json::JsonScanState> checkpoints_;
  std::size_t verified_ = 0;
};

} // namespace plantora::ui::json_editor
