/*
 * Tests the UTF-8 helpers. is_valid_utf8 accepts only well-formed text. sanitize_utf8 replaces
 * ill-formed bytes with U+FFFD either per maximal subpart or per byte. append_utf8 and
 * decode_utf8_at must round-trip at every encoding boundary, and the tests check how each lead
 * byte is classified.
 */
#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace plantora::util {
namespace {

TEST(Utf8, Validation) {
  struct Case {
    const char* what;
    std::string_view bytes;
    bool valid;
  };
  // NUL is valid. Overlong forms, surrogates (the D800–DFFF range, here ED A0 80) and anything
  // above U+10FFFF are invalid, as is a sequence cut off at the end.
  const Case cases[] = {
      {"empty", "", true},
      {"ascii with NUL", std::string_view("a\0b", 3), true},
      {"two-byte",
       "K\xC3\xBC"
       "che",
       true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte", "\xF0\x9F\x8F\xA0", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation", "\x80", false},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"cut at end", "ok\xE2\x82", false},
      {"bad third byte", "\xE2\x82\x41", false},
      {"FF", "\xFF", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
  }
}

// How ill-formed input is cut into replacements: one U+FFFD per maximal subpart (a lead byte and
// the continuation bytes that fit its bounds), or one per byte.
TEST(Utf8, Sanitize) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::string_view subparts; // MaximalSubpart
    std::string_view each;     // EachByte
  };
// R is U+FFFD encoded as three bytes. As a macro, it joins with the neighbouring string literals,
// and it is undefined again after the table.
#define R "\xEF\xBF\xBD"
  // C0 and F5 can never start a sequence, and F0 needs a second byte of 90 or above, so those
  // inputs get one replacement per byte in both modes. Prefixes that fit, such as E2 82, become
  // one replacement per subpart but one per byte. In "\xE2\xC3\xBC" the E2 ends at C3, so the ü
  // after it survives.
  const Case cases[] = {
      {"well formed", "a\xC3\xBC\xF0\x9F\x8F\xA0", "a\xC3\xBC\xF0\x9F\x8F\xA0",
       "a\xC3\xBC\xF0\x9F\x8F\xA0"},
      {"overlong two-byte", "\xC0\xAF", R R, R R},
      {"overlong three-byte", "\xE0\x80\xAF", R R R, R R R},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", R R R R, R R R R},
      {"surrogate", "\xED\xA0\x80x", R R R "x", R R R "x"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R, R R R R},
      {"F5 lead", "\xF5\x80", R R, R R},
      {"cut three-byte at end", "ok\xE2\x82", "ok" R, "ok" R R},
      {"cut four-byte at end", "\xF0\x9F\x8F", R, R R R},
      {"cut three-byte before ASCII", "\xE2\x82z", R "z", R R "z"},
      {"cut before another lead", "\xE2\xC3\xBC", R "\xC3\xBC", R "\xC3\xBC"},
      {"lone continuations", "\x80\xBF", R R, R R},
      {"U+FFFD itself stays", R, R, R},
  };
#undef R
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_utf8(c.bytes), c.subparts) << c.what;
    EXPECT_EQ(sanitize_utf8(c.bytes, Utf8Replacement::EachByte), c.each) << c.what;
  }
}

TEST(Utf8, DecodeAndAppendAgreeAtTheBoundaries) {
  // The points are the first and last code point of each encoding length, the two edges of the
  // surrogate gap, and U+10FFFF.
  const char32_t points[] = {0x0,    0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                             0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  for (const char32_t cp : points) {
    // The leading "x" makes the decode start at offset 1, so offsets other than zero are tested.
    // The decoded length must equal the bytes that append_utf8 added.
    std::string bytes = "x";
    append_utf8(bytes, cp);
    ASSERT_TRUE(is_valid_utf8(bytes)) << std::hex << static_cast<unsigned>(cp);
    char32_t back = 0;
    std::size_t len = 0;
    ASSERT_TRUE(decode_utf8_at(bytes, 1, back, len));
    EXPECT_EQ(back, cp);
    EXPECT_EQ(len, bytes.size() - 1);
    EXPECT_EQ(utf8_sequence_length(static_cast<unsigned char>(bytes[1])), len);
  }
}

TEST(Utf8, SequenceLengthOfEveryLeadByte) {
  for (int b = 0; b < 256; ++b) {
    const auto lead = static_cast<unsigned char>(b);
    // C0, C1 and F5–FF never start a valid sequence, and neither do the continuation bytes 80–BF,
    // so all of them expect a length of 0.
    const std::size_t expected = b < 0x80                 ? 1
                                 : b >= 0xC2 && b <= 0xDF ? 2
                                 : b >= 0xE0 && b <= 0xEF ? 3
                                 : b >= 0xF0 && b <= 0xF4 ? 4
                                                          : 0;
    EXPECT_EQ(utf8_sequence_length(lead), expected) << b;
    EXPECT_EQ(is_utf8_continuation(lead), b >= 0x80 && b <= 0xBF) << b;
  }
}

} // namespace
} // namespace plantora::util
