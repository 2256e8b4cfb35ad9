// The cache against the plain computations: line starts counted byte by byte, and the colouring
// of the whole text by one full scan, after random edits.
#include "support/highlight_json.hpp"
#include "ui/json_editor/highlight_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace plantora::ui::json_editor {
namespace {

std::vector<std::size_t> plain_line_starts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n')
      starts.push_back(i + 1);
  return starts;
}

std::uint32_t plain_widest(std::string_view text) {
  std::uint32_t widest = 0, columns = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      columns = 0;
      continue;
    }
    if ((c & 0xC0) != 0x80 && c != '\r')
      columns += c == '\t' ? 4 : 1;
    widest = std::max(widest, columns);
  }
  return widest;
}

void check_lines(const HighlightCache& cache, const std::string& text, const std::string& what) {
  ASSERT_EQ(cache.widest_line_columns(), plain_widest(text)) << what;
  ASSERT_EQ(cache.text(), text) << what;
  const std::vector<std::size_t> expected = plain_line_starts(text);
  ASSERT_EQ(cache.line_count(), expected.size()) << what;
  for (std::size_t line = 0; line < expected.size(); ++line) {
    ASSERT_EQ(cache.line_begin(line), expected[line]) << what << ", line " << line;
    const std::size_t end = line + 1 < expected.size() ? expected[line + 1] - 1 : text.size();
    ASSERT_EQ(cache.line_end(line), end) << what << ", line " << line;
  }
}

void expect_lines(HighlightCache& cache, const std::string& text, const std::string& what) {
  cache.refresh(text);
  check_lines(cache, text, what);
}

TEST(HighlightCache, FindsEveryLineStart) {
  HighlightCache cache;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"no line feed", "{\"a\": 1}"},
      {"trailing line feed", "{\n}\n"},
      {"only line feeds", std::string(200, '\n')},
      {"carriage returns", "{\r\n\"a\": 1\r\n}\r\n\r"},
      {"long line without feed", std::string(1000, 'x')},
      {"feed on each block edge", std::string(63, 'a') + "\n" + std::string(63, 'b') + "\n\n" +
                                      std::string(62, 'c') + "\n" + std::string(70, 'd')},
      {"bytes above 0x7F", "\xC3\xBC\n\xFF\xFE\n" + std::string(130, '\x8A') + "\n\x0A\x0B"},
  };
  for (const auto& [what, text] : cases)
    expect_lines(cache, text, what);

  // Random texts of every length near the block size, and long ones; the same cache each time,
  // so longer and shorter texts follow each other.
  std::mt19937 rng(3);
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = round < 200 ? static_cast<std::size_t>(round) : rng() % 5000;
    const unsigned density = 1 + rng() % 40;
    std::string text(size, ' ');
    for (char& c : text)
      c = rng() % density == 0 ? '\n' : static_cast<char>('!' + rng() % 90);
    expect_lines(cache, text, "random " + std::to_string(round));
  }
}

// Pieces that exercise every scan rule, including the ones that look ahead or run on.
const std::vector<std::string> PIECES = {
    "{",
    "}",
    "[",
    "]",
    ":",
    ",",
    " ",
    "\n",
    "\t",
    "\r\n",
    "true",
    "tru",
    "false",
    "null",
    "nul",
    "-1.5e+3",
    "42",
    "\"",
    "\\",
    "x",
    "\"k\"",
    "\"a\\\"b\"",
    "\"K\xC3\xBC"
    "che\"",
    "\xE4\xB8\xAD",
    "\xC3",
    "\n    ",
};

std::string random_piece(std::mt19937& rng) {
  if (rng() % 16 == 0) // now and then a stretch longer than the spacing of the scan states
    return std::string(500 + rng() % 1500, rng() % 2 == 0 ? ' ' : 'a');
  return PIECES[rng() % PIECES.size()];
}

// The section holding `byte` in the full scan, and the ones after it.
void expect_sections_from(HighlightCache& cache, const std::vector<json::JsonSection>& full,
                          std::size_t byte, const std::string& what) {
  json::JsonTokenScanner scan = cache.scanner_at(byte);
  auto it = std::upper_bound(full.begin(), full.end(), byte,
                             [](std::size_t b, const json::JsonSection& s) { return b < s.begin; });
  if (it != full.begin())
    --it;
  for (int k = 0; k < 40; ++k, ++it) {
    const std::optional<json::JsonSection> mine = scan.next();
    if (it == full.end() || byte >= cache.text().size()) {
      ASSERT_FALSE(mine.has_value()) << what;
      return;
    }
    ASSERT_TRUE(mine.has_value()) << what << ", byte " << byte;
    ASSERT_EQ(*mine, *it) << what << ", byte " << byte << ", section " << k;
  }
}

TEST(HighlightCache, ColouringFollowsRandomEdits) {
  std::mt19937 rng(11);
  for (int run = 0; run < 12; ++run) {
    HighlightCache cache;
    std::string text;
    for (int i = 0; i < 300; ++i)
      text += random_piece(rng);
    for (int round = 0; round < 50; ++round) {
      const int edits = static_cast<int>(rng() % 4); // none, or several between two refreshes
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        const std::size_t len = std::min<std::size_t>(text.size() - at, rng() % 40);
        switch (rng() % 3) {
        case 0:
          text.insert(at, random_piece(rng));
          break;
        case 1:
          text.erase(at, len);
          break;
        default:
          text.replace(at, len, random_piece(rng));
        }
      }
      const std::string what = "run " + std::to_string(run) + ", round " + std::to_string(round);
      expect_lines(cache, text, what);
      const std::vector<json::JsonSection> full = testing::highlight_json(text);
      // Views anywhere: before, inside and after the edits, in a random order.
      for (int q = 0; q < 6; ++q) {
        const std::size_t line = rng() % cache.line_count();
        expect_sections_from(cache, full, cache.line_begin(line), what);
        expect_sections_from(cache, full, rng() % (text.size() + 1), what);
      }
    }
  }
}

// A producer's text changed by patches, now and then edited behind its back or told with a
// stale patch: the patched cache must match the plain computations whatever it was told.
TEST(HighlightCache, PatchesMatchTheFullComputationAndStaleOnesAreIgnored) {
  std::mt19937 rng(5);
  for (int run = 0; run < 8; ++run) {
    HighlightCache cache;
    std::string text;
    for (int i = 0; i < 400; ++i)
      text += random_piece(rng);
    std::uint64_t revision = 1;
    cache.refresh(text, nullptr, revision);
    std::vector<std::string> bytes;
    document::TextPatch patch;
    for (int round = 0; round < 60; ++round) {
      const std::string what = "run " + std::to_string(run) + ", round " + std::to_string(round);
      bytes.clear();
      patch.edits.clear();
      // Half the rounds keep every edit's line count, as a moved room does.
      const bool same_lines = rng() % 2 == 0;
      std::size_t at = 0;
      while (patch.edits.size() < 20) {
        at += rng() % 600;
        if (at > text.size())
          break;
        const std::size_t removed = std::min<std::size_t>(text.size() - at, rng() % 30);
        if (same_lines) { // the removed bytes with other characters, line feeds kept
          std::string kept;
          for (std::size_t i = at; i < at + removed; ++i)
            kept += text[i] == '\n' ? std::string("\n") : std::string(rng() % 3, 'x');
          bytes.push_back(kept);
        } else {
          bytes.push_back(rng() % 8 == 0 ? std::string() : random_piece(rng));
        }
        patch.edits.push_back({at, removed, {}});
        at += removed;
      }
      for (std::size_t k = 0; k < patch.edits.size(); ++k)
        patch.edits[k].inserted = bytes[k];
      patch.whole = false;
      patch.from = revision;
      patch.from_size = text.size();
      document::apply_text_edits(text, patch.edits);
      patch.to = ++revision;
      patch.to_size = text.size();
      std::optional<std::uint64_t> told = revision;
      switch (rng() % 6) {
      case 0: // edited by hand after the patch: no revision to trust
        text.insert(rng() % (text.size() + 1), random_piece(rng));
        told.reset();
        break;
      case 1: // a patch from a revision the cache never saw
        patch.from = revision + 100;
        break;
      default:
        break;
      }
      cache.refresh(text, &patch, told);
      check_lines(cache, text, what);
      const std::vector<json::JsonSection> full = testing::highlight_json(text);
      for (int q = 0; q < 4; ++q) {
        const std::size_t line = rng() % cache.line_count();
        expect_sections_from(cache, full, cache.line_begin(line), what);
      }
      if (!told) { // the producer takes the edited text as its next revision
        told = ++revision;
        cache.refresh(text, nullptr, told);
      }
    }
  }
}

} // namespace
} // namespace plantora::ui::json_editor
