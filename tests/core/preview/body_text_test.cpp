/*
 * Tests `decode_body_text`, which turns body bytes into UTF-8 text based on the Content-Type
 * charset, along with the label helpers. A byte-order mark overrides the declared charset. The
 * latin1 label decodes as windows-1252, so 0x80 becomes €. An unknown label or no charset decodes
 * as UTF-8. Bad bytes become U+FFFD: three for an encoded surrogate, one for a cut 4-byte
 * sequence. An odd trailing UTF-16 byte or an unpaired surrogate also becomes U+FFFD. An
 * iso-2022-kr body collapses to a single U+FFFD.
 */
#include "preview/body_text.hpp"

#include <gtest/gtest.h>

namespace plantora::preview {
namespace {

TEST(BodyText, Charsets) {
  struct Case {
    std::string_view bytes;
    const char* content_type;
    const char* text;
  };
  const Case cases[] = {
      {"21.5 \xB0"
       "C",
       "text/plain; charset=ISO-8859-1", "21.5 °C"},
      {"\x80", "text/plain;charset=\"latin1\"", "€"},
      {"\x81", "text/plain; charset=windows-1252", "\xC2\x81"},
      {"caf\xC3\xA9", "application/json", "café"},
      {"caf\xE9", "application/json", "caf\xEF\xBF\xBD"},
      {"caf\xE9", "text/plain; charset=bogus", "caf\xEF\xBF\xBD"},
      {"\xEF\xBB\xBF"
       "42",
       "text/plain; charset=latin1", "42"},
      {std::string_view("\xFF\xFE"
                        "4\0"
                        "2\0",
                        6),
       "text/plain; charset=latin1", "42"},
      {std::string_view("\xFE\xFF\0"
                        "4\0"
                        "2",
                        6),
       "", "42"},
      {std::string_view("4\0"
                        "2\0",
                        4),
       "text/plain; charset=utf-16", "42"},
      {std::string_view("\x3D\xD8\x00\xDE", 4), "text/plain; charset=UTF-16LE", "😀"},
      {std::string_view("\x3D\xD8"
                        "4\0",
                        4),
       "text/plain; charset=utf-16le",
       "\xEF\xBF\xBD"
       "4"},
      {std::string_view("4\0"
                        "2",
                        3),
       "text/plain; charset=utf-16le", "4\xEF\xBF\xBD"},
      {"\xCF\xF0\xE8", "text/plain; charset=windows-1251", "При"},
      {"\xD0\xD2\xC9", "text/plain; charset=KOI8-R", "при"},
      {"\x82\xA0", "text/plain; charset=shift_jis", "あ"},
      {"abc", "text/plain; charset=iso-2022-kr", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98", "", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_type);
    EXPECT_EQ(decode_body_text(c.bytes, c.content_type), c.text);
  }
}

TEST(BodyText, Labels) {
  // Labels are trimmed and matched without regard to case. us-ascii maps to windows-1252, and an
  // unsupported label such as utf-7 gives an empty name.
  EXPECT_EQ(encoding_for_label(" UTF8 "), "UTF-8");
  EXPECT_EQ(encoding_for_label("us-ascii"), "windows-1252");
  EXPECT_EQ(encoding_for_label("x-sjis"), "Shift_JIS");
  EXPECT_EQ(encoding_for_label("utf-7"), "");
  // The charset parameter is found case-insensitively among the others, with its quotes removed.
  // If there is none, the result is empty.
  EXPECT_EQ(charset_of("text/html; foo=bar; CHARSET=\"utf-8\""), "utf-8");
  EXPECT_EQ(charset_of("text/html"), "");
}

} // namespace
} // namespace plantora::preview
