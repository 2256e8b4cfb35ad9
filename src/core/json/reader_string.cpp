// Strings: escapes, surrogate pairs and the check that the text is UTF-8.
#include "util/hex_digit.hpp"
#include "util/utf8.hpp"
#include "json/reader.hpp"

#include <array>

namespace plantora::json {
namespace {

// Marks the bytes that may pass unchecked inside a string: 0x20 to 0x7F, except the quote and the
// backslash. Control bytes and every byte from 0x80 stop the fast loops, so they are rejected or
// checked as UTF-8.
constexpr std::array<bool, 256> make_plain_table() {
  std::array<bool, 256> t{};
  for (int b = 0x20; b < 0x80; ++b)
    t[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return t;
}
constexpr std::array<bool, 256> plain_byte = make_plain_table();

} // namespace

std::string describe_string(std::string_view s) {
  return "string " + quoted_for_message(s);
}

std::string quoted_for_message(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\0':
      out += "\\0";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u{";
        if (c >= 0x10)
          out += hex[c >> 4];
        out += hex[c & 15];
        out += '}';
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
  return out;
}

// Requires pos_ at the opening quote. The first loop only scans, and if the closing quote comes
// before any backslash, `out` views the text itself. At the first backslash the bytes so far move
// into scratch_ and the second loop builds the decoded string there. `out` then views scratch_,
// which the next string read overwrites.
bool Reader::read_string(std::string_view& out) {
  const std::size_t n = text_.size();
  const std::size_t start = ++pos_;
  for (;;) {
    while (pos_ < n && plain_byte[static_cast<unsigned char>(text_[pos_])])
      ++pos_;
    if (pos_ >= n)
      return fail("EOF while parsing a string");
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b == '"') {
      out = text_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (b == '\\')
      break;
    // The control byte is consumed so the error position includes it.
    if (b < 0x20) {
      ++pos_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (!check_utf8(pos_))
      return false;
  }
  scratch_.assign(text_.data() + start, pos_ - start);
  for (;;) {
    const std::size_t run = pos_;
    while (pos_ < n && plain_byte[static_cast<unsigned char>(text_[pos_])])
      ++pos_;
    scratch_.append(text_.data() + run, pos_ - run);
    if (pos_ >= n)
      return fail("EOF while parsing a string");
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b == '"') {
      ++pos_;
      out = scratch_;
      return true;
    }
    if (b == '\\') {
      ++pos_;
      if (!read_escape())
        return false;
    } else if (b < 0x20) {
      ++pos_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      const std::size_t lead = pos_;
      if (!check_utf8(pos_))
        return false;
      scratch_.append(text_.data() + lead, pos_ - lead);
    }
  }
}

bool Reader::check_utf8(std::size_t& i) {
  char32_t cp;
  std::size_t len;
  if (util::decode_utf8_at(text_, i, cp, len)) {
    i += len;
    return true;
  }
  // A byte that can start no sequence is consumed alone.
  if (util::utf8_sequence_length(static_cast<unsigned char>(text_[i])) == 0) {
    ++i;
    return fail("invalid unicode code point");
  }
  // When the text runs out before the sequence is complete, the error is an EOF at the end of the
  // text.
  if (i + len >= text_.size()) {
    i = text_.size();
    return fail("EOF while parsing a string");
  }
  i += len + 1; // up to and with the byte that breaks the sequence
  return fail("invalid unicode code point");
}

bool Reader::read_hex4(std::uint32_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return fail("EOF while parsing a string");
  }
  out = 0;
  bool valid = true;
  // All four bytes are consumed even after a bad one, so the error ends after the fourth. v & 15
  // keeps each shifted-in value to four bits even for a bad digit.
  for (int k = 0; k < 4; ++k) {
    const int v = util::hex_digit_value(text_[pos_++]);
    valid = valid && v >= 0;
    out = out << 4 | static_cast<std::uint32_t>(v & 15);
  }
  return valid || fail("invalid escape");
}

// Runs with the backslash already consumed and appends the decoded bytes to scratch_.
bool Reader::read_escape() {
  if (pos_ >= text_.size())
    return fail("EOF while parsing a string");
  switch (text_[pos_++]) {
  case '"':
    scratch_ += '"';
    return true;
  case '\\':
    scratch_ += '\\';
    return true;
  case '/':
    scratch_ += '/';
    return true;
  case 'b':
    scratch_ += '\b';
    return true;
  case 'f':
    scratch_ += '\f';
    return true;
  case 'n':
    scratch_ += '\n';
    return true;
  case 'r':
    scratch_ += '\r';
    return true;
  case 't':
    scratch_ += '\t';
    return true;
  case 'u':
    break;
  default:
    return fail("invalid escape");
  }
  std::uint32_t cp = 0;
  if (!read_hex4(cp))
    return false;
  // A trailing surrogate with no leading one before it is refused.
  if (cp >= 0xDC00 && cp <= 0xDFFF)
    return fail("lone leading surrogate in hex escape");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char expected : {'\\', 'u'}) {
      if (pos_ >= text_.size())
        return fail("EOF while parsing a string");
      if (text_[pos_++] != expected)
        return fail("unexpected end of hex escape");
    }
    std::uint32_t low = 0;
    if (!read_hex4(low))
      return false;
    if (low < 0xDC00 || low > 0xDFFF)
      return fail("lone leading surrogate in hex escape");
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  util::append_utf8(scratch_, cp);
  return true;
}

} // namespace plantora::json
