// Where the cache finds the lines of a text, against a byte-by-byte count.
#include "ui/json_editor/highlight_cache.hpp"

#include <gtest/gtest.h>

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

void expect_lines(HighlightCache& cache, const std::string& text, const std::string& what) {
  cache.refresh(text);
  ASSERT_EQ(cache.text(), text) << what;
  const std::vector<std::size_t> expected = plain_line_starts(text);
  ASSERT_EQ(cache.line_count(), expected.size()) << what;
  for (std::size_t line = 0; line < expected.size(); ++line) {
    ASSERT_EQ(cache.line_begin(line), expected[line]) << what << ", line " << line;
    const std::size_t end = line + 1 < expected.size() ? expected[line + 1] - 1 : text.size();
    ASSERT_EQ(cache.line_end(line), end) << what << ", line " << line;
  }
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

} // namespace
} // namespace plantora::ui::json_editor
