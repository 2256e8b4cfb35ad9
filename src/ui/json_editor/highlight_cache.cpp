#include "ui/json_editor/highlight_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plantora::ui::json_editor {

namespace {

// Copies `text` to `out` and appends the offset after every line feed to `starts`, in one pass.
// Lines of a written configuration are a few dozen bytes long, too short for a search call per
// line to pay: 64 bytes are copied and tested at a time, each line feed read off a bit mask.
void copy_finding_lines(std::string_view text, char* out, std::vector<std::size_t>& starts) {
  const char* base = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  std::size_t count = starts.size();
  const __m128i feed = _mm_set1_epi8('\n');
  for (; i + 64 <= n; i += 64) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + 16 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * k), block);
      const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)));
      mask |= static_cast<std::uint64_t>(bits) << (16 * k);
    }
    if (mask == 0)
      continue;
    if (starts.size() < count + 64)
      starts.resize(std::max({count + 64, starts.capacity(), 2 * starts.size()}));
    std::size_t* at = starts.data() + count;
    do {
      *at++ = i + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
      mask &= mask - 1;
    } while (mask != 0);
    count = static_cast<std::size_t>(at - starts.data());
  }
  starts.resize(count);
#endif
  if (i < n)
    std::memcpy(out + i, base + i, n - i);
  for (const char* p = base + i; p < base + n;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(base + n - p));
    if (nl == nullptr)
      break;
    p = static_cast<const char*>(nl) + 1;
    starts.push_back(static_cast<std::size_t>(p - base));
  }
}

} // namespace

void HighlightCache::refresh(std::string_view text) {
  if (text == text_)
    return;
  line_starts_.assign(1, 0);
  // The size handed to the callback can be the grown capacity (a fault of this standard
  // library), so the text's own size is returned.
  text_.resize_and_overwrite(text.size(), [&](char* out, std::size_t) {
    copy_finding_lines(text, out, line_starts_);
    return text.size();
  });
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
