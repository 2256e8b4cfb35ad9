// Patching in place against rebuilding the text from its pieces, for random edit lists that
// grow, shrink or keep the text, with edits at the ends, touching each other or empty.
#include "document/text_patch.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace plantora::document {
namespace {

TEST(TextPatch, InPlaceEqualsRebuiltThroughRandomEditLists) {
  std::mt19937 rng(7);
  std::vector<std::string> inserted; // the edits' bytes live here
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 300, ' ');
    for (char& c : text)
      c = static_cast<char>('a' + rng() % 26);
    // Biased one way or the other, so that every stretch moves left, right or not at all.
    const int bias = static_cast<int>(rng() % 3) - 1;
    inserted.clear();
    std::vector<TextEdit> edits;
    std::size_t at = 0;
    while (at <= text.size() && edits.size() < 12) {
      at += rng() % 2 == 0 ? 0 : rng() % 40; // sometimes right after the edit before
      if (at > text.size())
        break;
      const std::size_t removed = std::min<std::size_t>(text.size() - at, rng() % 8);
      const int size = static_cast<int>(removed) + bias * static_cast<int>(rng() % 6) +
                       static_cast<int>(rng() % 3) - 1;
      inserted.emplace_back(static_cast<std::size_t>(std::max(size, 0)),
                            static_cast<char>('A' + edits.size()));
      edits.push_back({at, removed, {}});
      at += removed;
    }
    for (std::size_t k = 0; k < edits.size(); ++k)
      edits[k].inserted = inserted[k];

    std::string rebuilt;
    std::size_t from = 0;
    for (const TextEdit& e : edits) {
      rebuilt.append(text, from, e.at - from);
      rebuilt += e.inserted;
      from = e.at + e.removed;
    }
    rebuilt.append(text, from);
    apply_text_edits(text, edits);
    ASSERT_EQ(text, rebuilt) << "round " << round;
  }
}

} // namespace
} // namespace plantora::document
