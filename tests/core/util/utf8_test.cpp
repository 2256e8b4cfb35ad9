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

} // namespace
} // namespace plantora::util
