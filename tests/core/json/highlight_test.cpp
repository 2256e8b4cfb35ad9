/*
 * Checks the JSON highlighter that `testing::highlight_json` exposes, which cuts text into byte
 * sections tagged with a `JsonTokenKind`, and the colour `json_token_color` gives each kind.
 * `tokens_of` turns sections into (text, kind) pairs so each table case compares in one step.
 * `expect_tiles` checks that the sections cover the input with no gap. The cases cover how keys
 * are told apart from strings using only the latest brace, partial literals, escapes, UTF-8
 * sequences inside and outside strings, and random or repetitive inputs of a megabyte or more.
 */
#include "support/highlight_json.hpp"
#include "json/highlight.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace plantora::json {
namespace {

using K = JsonTokenKind;
using Tokens = std::vector<std::pair<std::string, K>>;

// Each section's [begin, end) byte range is cut from the text. For example, a section {1, 4} of
// `{"a": 1}` yields `"a"` with kind Key.
Tokens tokens_of(std::string_view text) {
  Tokens out;
  for (const JsonSection& s : testing::highlight_json(text))
    out.emplace_back(std::string(text.substr(s.begin, s.end - s.begin)), s.kind);
  return out;
}

// The sections tile the text: contiguous, non-empty, from the first byte to the last.
void expect_tiles(std::string_view text) {
  // `at` holds where the previous section ended. Starting at 0 requires the first section to begin
  // at byte 0.
  std::size_t at = 0;
  bool contiguous = true;
  for (const JsonSection& s : testing::highlight_json(text)) {
    // Once a gap, an overlap or an empty section appears, `contiguous` stays false. The loop keeps
    // going so that `at` still reaches the last section's end.
    contiguous = contiguous && s.begin == at && s.end > s.begin;
    at = s.end;
  }
  EXPECT_TRUE(contiguous);
  // Empty text yields no sections, so `at` stays 0 and still matches.
  EXPECT_EQ(at, text.size());
}

TEST(HighlightJson, CutsTokensAndTracksObjectFlags) {
  const std::vector<std::pair<std::string, Tokens>> cases = {
      {"", {}},
      {R"({"a": 1})",
       {{"{", K::Bracket},
        {R"("a")", K::Key},
        {":", K::Colon},
        {" ", K::Whitespace},
        {"1", K::Number},
        {"}", K::Bracket}}},
      // No memory of nesting: after the inner brace the outer keys are plain strings.
      {R"({"a":{"b":1},"c":2})",
       {{"{", K::Bracket},
        {R"("a")", K::Key},
        {":", K::Colon},
        {"{", K::Bracket},
        {R"("b")", K::Key},
        {":", K::Colon},
        {"1", K::Number},
        {"}", K::Bracket},
        {",", K::Comma},
        {R"("c")", K::String},
        {":", K::Colon},
        {"2", K::Number},
        {"}", K::Bracket}}},
      {R"(["x",true])",
       {{"[", K::Bracket},
        {R"("x")", K::String},
        {",", K::Comma},
        {"true", K::Boolean},
        {"]", K::Bracket}}},
      {"-1.5e+10 1-2-3", {{"-1.5e+10", K::Number}, {" ", K::Whitespace}, {"1-2-3", K::Number}}},
      {"truex", {{"true", K::Boolean}, {"x", K::Other}}},
      {"false null", {{"false", K::Boolean}, {" ", K::Whitespace}, {"null", K::Null}}},
      {"nul", {{"n", K::Other}, {"u", K::Other}, {"l", K::Other}}},
      {"tru", {{"t", K::Other}, {"r", K::Other}, {"u", K::Other}}},
      {" \t\r\n x", {{" \t\r\n ", K::Whitespace}, {"x", K::Other}}},
      {R"("a\"b" 1)", {{R"("a\"b")", K::String}, {" ", K::Whitespace}, {"1", K::Number}}},
      // An escaped backslash still hides the closing quotation mark.
      {R"("a\\" "b")", {{R"("a\\" ")", K::String}, {"b", K::Other}, {R"(")", K::String}}},
      {R"("open {)", {{R"("open {)", K::String}}},
      {"{\"K\xC3\xBC"
       "che\":\"\xE4\xB8\xAD\"}",
       {{"{", K::Bracket},
        {"\"K\xC3\xBC"
         "che\"",
         K::Key},
        {":", K::Colon},
        {"\"\xE4\xB8\xAD\"", K::String},
        {"}", K::Bracket}}},
      // A character outside strings is one token, whole; a broken sequence is byte by byte.
      {"\xC3\xBC\xE4\xB8", {{"\xC3\xBC", K::Other}, {"\xE4", K::Other}, {"\xB8", K::Other}}},
      {"\xF0\x9F\x98\x80:", {{"\xF0\x9F\x98\x80", K::Other}, {":", K::Colon}}},
      {"\xE4\"x\"", {{"\xE4", K::Other}, {"\"x\"", K::String}}},
  };
  // Every case is also checked for tiling, so a case with wrong kinds but correct coverage fails
  // only the first expectation.
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(tokens_of(text), expected) << text;
    expect_tiles(text);
  }
}

// Whitespace is pinned only by a zero alpha, so it draws nothing. Boolean and Null are only
// required to share one colour.
TEST(HighlightJson, ColoursMatchTheirKinds) {
  EXPECT_EQ(json_token_color(K::Key), (drawing::Color{156, 220, 254, 255}));
  EXPECT_EQ(json_token_color(K::String), (drawing::Color{206, 145, 120, 255}));
  EXPECT_EQ(json_token_color(K::Number), (drawing::Color{181, 206, 168, 255}));
  EXPECT_EQ(json_token_color(K::Boolean), json_token_color(K::Null));
  EXPECT_EQ(json_token_color(K::Comma), (drawing::Color{212, 212, 212, 255}));
  EXPECT_EQ(json_token_color(K::Whitespace).a, 0);
  EXPECT_EQ(json_token_color(K::Other), (drawing::Color{255, 100, 100, 255}));
}

// The fixed seed 7 makes the random bytes the same on every run.
TEST(HighlightJson, AnyBytesAtMegabyteSizeAreTiled) {
  std::mt19937 rng(7);
  std::string garbage(1'000'000, '\0');
  // Each 32-bit draw is truncated to a char, so any byte value can appear, including invalid
  // UTF-8.
  for (char& c : garbage)
    c = static_cast<char>(rng());
  expect_tiles(garbage);
  // Shapes that would make a careless scan quadratic: one long unterminated string, long
  // runs of escapes, deep brackets.
  expect_tiles("\"" + std::string(2'000'000, '\\'));
  // Back-to-back quotation marks open and close strings a million times over.
  expect_tiles(std::string(2'000'000, '"'));
  // The brackets do not balance and the closers are of the other type. Only the tiling is required
  // here.
  expect_tiles(std::string(1'000'000, '{') + std::string(1'000'000, ']'));
}

} // namespace
} // namespace plantora::json
