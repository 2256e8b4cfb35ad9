#pragma once
// A text change told as replacements, so that holders of a large text patch their copy instead
// of comparing it with the new one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::document {

struct TextEdit {
  std::size_t at = 0;        // offset in the text before the patch
  std::size_t removed = 0;   // bytes replaced there
  std::string_view inserted; // the bytes put in their place
};

// How the text of revision `to` follows from the text of revision `from`. Without `whole`, the
// edits are in text order and do not overlap; with it, there is no edit list and the text must
// be taken whole.
struct TextPatch {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::size_t from_size = 0;
  std::size_t to_size = 0;
  bool whole = true;
  std::vector<TextEdit> edits;
};

// Applies `edits` (in text order, not overlapping) to `text` in place: every unchanged stretch
// is moved once, and the buffer is reused.
void apply_text_edits(std::string& text, const std::vector<TextEdit>& edits);

} // namespace plantora::document
