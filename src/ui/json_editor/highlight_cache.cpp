#include "ui/json_editor/highlight_cache.hpp"

#include <algorithm>
#include <cstring>

namespace plantora::ui::json_editor {

namespace {

// A scan state depends on the bytes before it and, through the keyword and run tests of the
// section before it, on at most four bytes after it.
constexpr std::size_t LOOKAHEAD = 8;
// Scan states are remembered at most this far apart.
constexpr std::size_t CHECKPOINT_SPACING = 1024;
constexpr std::size_t BLOCK = 4096;

std::uint32_t columns_of(unsigned char c) {
  if ((c & 0xC0) == 0x80 || c == '\r') // UTF-8 continuation bytes and CR take no column
    return 0;
  return c == '\t' ? 4 : 1;
}

// Length of the common start of `a` and `b`, compared a block at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + BLOCK <= n && std::memcmp(a.data() + i, b.data() + i, BLOCK) == 0)
    i += BLOCK;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

// Length of the common end of `a` and `b`, at most `limit`.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit) {
  const char* ea = a.data() + a.size();
  const char* eb = b.data() + b.size();
  std::size_t i = 0;
  while (i + BLOCK <= limit && std::memcmp(ea - i - BLOCK, eb - i - BLOCK, BLOCK) == 0)
    i += BLOCK;
  while (i < limit &&
         ea[-1 - static_cast<std::ptrdiff_t>(i)] == eb[-1 - static_cast<std::ptrdiff_t>(i)])
    ++i;
  return i;
}

bool same_state(const json::JsonScanState& a, const json::JsonScanState& b) {
  return a.pos == b.pos && a.in_object == b.in_object && a.after_colon == b.after_colon;
}

} // namespace

void HighlightCache::refresh(std::string_view text, const document::TextPatch* patch,
                             std::optional<std::uint64_t> revision) {
  const std::optional<std::uint64_t> had = revision_;
  revision_ = revision;
  if (revision && had) {
    if (*had == *revision && text.size() == text_.size())
      return;
    if (patch != nullptr && !patch->whole && patch->from == *had && patch->to == *revision &&
        patch->from_size == text_.size() && patch->to_size == text.size()) {
      apply_patch(patch->edits);
      return;
    }
  }
  const std::size_t prefix = common_prefix(text_, text);
  if (prefix == text.size() && prefix == text_.size())
    return;
  const std::size_t limit = std::min(text_.size(), text.size()) - prefix;
  splice(text, prefix, common_suffix(text_, text, limit));
}

// Replaces the bytes between the common `prefix` and `suffix` of the old and the new text.
void HighlightCache::splice(std::string_view text, std::size_t prefix, std::size_t suffix) {
  const std::size_t old_end = text_.size() - suffix;
  const std::size_t new_end = text.size() - suffix;
  const auto delta = static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
  text_.replace(prefix, old_end - prefix, text.substr(prefix, new_end - prefix));

  // Lines starting inside the changed stretch go; those after it move.
  const std::size_t first_line = line_of(prefix);
  const auto gone_from = std::upper_bound(line_starts_.begin(), line_starts_.end(), prefix);
  const auto gone_to = std::upper_bound(gone_from, line_starts_.end(), old_end);
  const auto removed = static_cast<std::size_t>(gone_to - gone_from);
  std::vector<std::size_t> added;
  for (std::size_t i = prefix; i < new_end; ++i) {
    const void* feed = std::memchr(text_.data() + i, '\n', new_end - i);
    if (feed == nullptr)
      break;
    i = static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data());
    added.push_back(i + 1);
  }
  const auto at = line_starts_.erase(gone_from, gone_to);
  const auto moved_from = line_starts_.insert(at, added.begin(), added.end()) +
                          static_cast<std::ptrdiff_t>(added.size());
  for (auto it = moved_from; it != line_starts_.end(); ++it)
    *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);

  // Lines first_line .. first_line + removed were changed; they are now first_line + added.
  const auto col_at = line_columns_.begin() + static_cast<std::ptrdiff_t>(first_line);
  const auto col_end = col_at + static_cast<std::ptrdiff_t>(removed + 1);
  const bool widest_gone = std::find(col_at, col_end, widest_) != col_end;
  line_columns_.erase(col_at, col_end);
  line_columns_.insert(line_columns_.begin() + static_cast<std::ptrdiff_t>(first_line),
                       added.size() + 1, 0);
  recount_columns(first_line, first_line + added.size());
  const auto col_new = line_columns_.begin() + static_cast<std::ptrdiff_t>(first_line);
  if (widest_gone) // otherwise only the recounted lines can be wider
    widest_ = *std::max_element(line_columns_.begin(), line_columns_.end());
  else
    widest_ = std::max(widest_, *std::max_element(col_new, col_new + static_cast<std::ptrdiff_t>(
                                                                         added.size() + 1)));

  shift_checkpoints(prefix, old_end, delta);
}

// Scan states well before the change stay; those in it go; those after it are kept on trial.
// States still on trial from an earlier change go too: one meeting proves only states that no
// other change lies between.
void HighlightCache::shift_checkpoints(std::size_t prefix, std::size_t old_end,
                                       std::ptrdiff_t delta) {
  checkpoints_.resize(verified_);
  std::size_t kept = 0;
  while (kept < checkpoints_.size() && checkpoints_[kept].pos + LOOKAHEAD <= prefix)
    ++kept;
  std::size_t behind = kept;
  while (behind < checkpoints_.size() && checkpoints_[behind].pos < old_end)
    ++behind;
  checkpoints_.erase(checkpoints_.begin() + static_cast<std::ptrdiff_t>(kept),
                     checkpoints_.begin() + static_cast<std::ptrdiff_t>(behind));
  for (std::size_t i = kept; i < checkpoints_.size(); ++i)
    checkpoints_[i].pos =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(checkpoints_[i].pos) + delta);
  verified_ = kept;
}

// The edits lie in text order. Where each edit brings as many line feeds as it replaces (a
// moved room), lines keep their indexes and only the starts behind an edit move; otherwise the
// starts and columns are carried over into spare vectors in one pass. Either way only the lines
// an edit touched are counted again.
void HighlightCache::apply_patch(const std::vector<document::TextEdit>& edits) {
  if (edits.empty())
    return;
  bool same_lines = true;
  for (const document::TextEdit& e : edits) {
    const auto from = std::upper_bound(line_starts_.begin(), line_starts_.end(), e.at);
    const auto to = std::upper_bound(from, line_starts_.end(), e.at + e.removed);
    if (static_cast<std::size_t>(to - from) !=
        static_cast<std::size_t>(std::count(e.inserted.begin(), e.inserted.end(), '\n'))) {
      same_lines = false;
      break;
    }
  }
  document::apply_text_edits(text_, edits);
  if (same_lines)
    patch_lines_in_place(edits);
  else
    patch_lines(edits);
  const document::TextEdit& last = edits.back();
  std::ptrdiff_t delta = 0;
  for (const document::TextEdit& e : edits)
    delta +=
        static_cast<std::ptrdiff_t>(e.inserted.size()) - static_cast<std::ptrdiff_t>(e.removed);
  shift_checkpoints(edits.front().at, last.at + last.removed, delta);
}

void HighlightCache::patch_lines_in_place(const std::vector<document::TextEdit>& edits) {
  std::size_t* starts = line_starts_.data();
  const std::size_t lines = line_starts_.size();
  std::size_t line = 0;
  std::ptrdiff_t delta = 0;
  recount_.clear();
  for (const document::TextEdit& e : edits) {
    const std::size_t behind =
        static_cast<std::size_t>(std::upper_bound(starts + line, starts + lines, e.at) - starts);
    if (delta != 0)
      for (std::size_t k = line; k < behind; ++k)
        starts[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k]) + delta);
    const std::size_t new_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e.at) + delta);
    std::size_t k = behind;
    for (std::size_t i = 0; i < e.inserted.size(); ++i)
      if (e.inserted[i] == '\n')
        starts[k++] = new_at + i + 1;
    delta +=
        static_cast<std::ptrdiff_t>(e.inserted.size()) - static_cast<std::ptrdiff_t>(e.removed);
    recount_.emplace_back(behind - 1, k - 1);
    line = k;
  }
  if (delta != 0)
    for (std::size_t k = line; k < lines; ++k)
      starts[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k]) + delta);
  // Counted once all starts are in place: a line ends where the next one starts.
  bool widest_touched = false;
  std::uint32_t widest = widest_;
  for (const auto& [first, last] : recount_) {
    for (std::size_t l = first; l <= last; ++l)
      widest_touched |= line_columns_[l] == widest_;
    recount_columns(first, last);
    for (std::size_t l = first; l <= last; ++l)
      widest = std::max(widest, line_columns_[l]);
  }
  // A widest line that may have shrunk leaves the widest to be found again.
  widest_ = widest_touched ? *std::max_element(line_columns_.begin(), line_columns_.end()) : widest;
}

void HighlightCache::patch_lines(const std::vector<document::TextEdit>& edits) {
  std::size_t added = 0;
  for (const document::TextEdit& e : edits)
    for (const char c : e.inserted)
      added += c == '\n' ? 1 : 0;
  const std::size_t old_lines = line_starts_.size();
  spare_starts_.resize(old_lines + added);
  spare_columns_.resize(old_lines + added);
  recount_.clear();
  std::size_t* out = spare_starts_.data();
  std::uint32_t* cols = spare_columns_.data();
  const std::size_t* in = line_starts_.data();
  const std::uint32_t* in_cols = line_columns_.data();
  std::size_t w = 0, r = 0;
  std::ptrdiff_t delta = 0;
  const auto carry_to = [&](std::size_t end) { // old lines starting before `end`, shifted
    std::size_t stop = r;
    while (stop < old_lines && in[stop] < end)
      ++stop;
    for (std::size_t k = r; k < stop; ++k)
      out[w + k - r] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(in[k]) + delta);
    std::copy(in_cols + r, in_cols + stop, cols + w);
    w += stop - r;
    r = stop;
  };
  for (const document::TextEdit& e : edits) {
    carry_to(e.at + 1); // a line starting at the edit starts before its bytes
    while (r < old_lines && in[r] <= e.at + e.removed)
      ++r;
    const std::size_t first = w - 1;
    const std::size_t new_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e.at) + delta);
    for (std::size_t k = 0; k < e.inserted.size(); ++k) {
      const void* feed = std::memchr(e.inserted.data() + k, '\n', e.inserted.size() - k);
      if (feed == nullptr)
        break;
      k = static_cast<std::size_t>(static_cast<const char*>(feed) - e.inserted.data());
      out[w] = new_at + k + 1;
      cols[w] = 0;
      ++w;
    }
    recount_.emplace_back(first, w - 1);
    delta +=
        static_cast<std::ptrdiff_t>(e.inserted.size()) - static_cast<std::ptrdiff_t>(e.removed);
  }
  carry_to(static_cast<std::size_t>(-1));
  spare_starts_.resize(w);
  spare_columns_.resize(w);
  line_starts_.swap(spare_starts_);
  line_columns_.swap(spare_columns_);
  for (const auto& [first, last] : recount_)
    recount_columns(first, last);
  widest_ = *std::max_element(line_columns_.begin(), line_columns_.end());
}

void HighlightCache::recount_columns(std::size_t first_line, std::size_t last_line) {
  for (std::size_t line = first_line; line <= last_line; ++line) {
    std::uint32_t columns = 0;
    const std::size_t end = line_end(line);
    for (std::size_t i = line_starts_[line]; i < end; ++i)
      columns += columns_of(static_cast<unsigned char>(text_[i]));
    line_columns_[line] = columns;
  }
}

std::size_t HighlightCache::line_of(std::size_t byte) const {
  return static_cast<std::size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), byte) -
                                  line_starts_.begin()) -
         1;
}

std::size_t HighlightCache::line_end(std::size_t line) const {
  return line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : text_.size();
}

json::JsonTokenScanner HighlightCache::scanner_at(std::size_t byte) {
  for (;;) {
    const auto after =
        std::upper_bound(checkpoints_.begin(), checkpoints_.end(), byte,
                         [](std::size_t b, const json::JsonScanState& s) { return b < s.pos; });
    std::size_t insert_at = static_cast<std::size_t>(after - checkpoints_.begin());
    json::JsonScanState start;
    if (insert_at > 0 && insert_at - 1 < verified_)
      start = checkpoints_[insert_at - 1];
    else if (insert_at > 0) { // the nearest is on trial: scan from the last trusted one
      insert_at = verified_;
      if (verified_ > 0)
        start = checkpoints_[verified_ - 1];
    }
    json::JsonTokenScanner scan(text_, start);
    std::size_t last_kept = start.pos;
    bool trusted_all = false;
    for (;;) {
      const json::JsonScanState state = scan.state();
      // Meeting a state on trial where the scan stands, equal, makes all behind it good again.
      while (verified_ < checkpoints_.size() && checkpoints_[verified_].pos <= state.pos) {
        if (same_state(checkpoints_[verified_], state)) {
          verified_ = checkpoints_.size();
          trusted_all = true;
          break;
        }
        checkpoints_.erase(checkpoints_.begin() + static_cast<std::ptrdiff_t>(verified_));
      }
      if (trusted_all)
        break;
      if (state.pos >= last_kept + CHECKPOINT_SPACING) {
        checkpoints_.insert(checkpoints_.begin() + static_cast<std::ptrdiff_t>(insert_at++), state);
        ++verified_;
        last_kept = state.pos;
      }
      const std::optional<json::JsonSection> section = scan.next();
      if (!section || section->end > byte)
        return json::JsonTokenScanner(text_, state);
    }
  }
}

} // namespace plantora::ui::json_editor
