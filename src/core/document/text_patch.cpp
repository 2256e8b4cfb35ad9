#include "document/text_patch.hpp"

#include <cstring>

namespace plantora::document {

// Each unchanged stretch k moves by the sum of the size changes before it. Destinations never
// overlap, so moving the stretches that go left in text order, then those that go right in
// reverse order, never overwrites a stretch not yet moved; the inserted bytes go in last.
void apply_text_edits(std::string& text, const std::vector<TextEdit>& edits) {
  if (edits.empty())
    return;
  const std::size_t old_size = text.size();
  std::ptrdiff_t total = 0;
  for (const TextEdit& e : edits)
    total +=
        static_cast<std::ptrdiff_t>(e.inserted.size()) - static_cast<std::ptrdiff_t>(e.removed);
  if (total > 0)
    text.resize(old_size + static_cast<std::size_t>(total));
  char* data = text.data();

  // Stretch k runs from the end of edit k-1 to edit k (the last one to the end of the text).
  const std::size_t n = edits.size();
  const auto stretch_begin = [&](std::size_t k) {
    return k == 0 ? std::size_t{0} : edits[k - 1].at + edits[k - 1].removed;
  };
  const auto stretch_end = [&](std::size_t k) { return k < n ? edits[k].at : old_size; };
  const auto shift_after = [&](std::size_t k) { // size change of edits 0..k
    return static_cast<std::ptrdiff_t>(edits[k].inserted.size()) -
           static_cast<std::ptrdiff_t>(edits[k].removed);
  };

  std::ptrdiff_t shift = 0;
  for (std::size_t k = 1; k <= n; ++k) {
    shift += shift_after(k - 1);
    if (shift < 0) {
      const std::size_t b = stretch_begin(k);
      std::memmove(data + static_cast<std::ptrdiff_t>(b) + shift, data + b, stretch_end(k) - b);
    }
  }
  for (std::size_t k = n; k >= 1; --k) {
    if (shift > 0) {
      const std::size_t b = stretch_begin(k);
      std::memmove(data + static_cast<std::ptrdiff_t>(b) + shift, data + b, stretch_end(k) - b);
    }
    shift -= shift_after(k - 1);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const TextEdit& e = edits[k];
    std::memcpy(data + static_cast<std::ptrdiff_t>(e.at) + shift, e.inserted.data(),
                e.inserted.size());
    shift += shift_after(k);
  }
  if (total < 0)
    text.resize(old_size - static_cast<std::size_t>(-total));
}

} // namespace plantora::document
