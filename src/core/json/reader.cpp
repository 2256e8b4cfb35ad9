#include "json/reader.hpp"

#include "json/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace plantora::json {
namespace {

constexpr std::array<bool, 256> make_plain_table() {
  std::array<bool, 256> t{};
  for (int b = 0x20; b < 0x80; ++b)
    t[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return t;
}
constexpr std::array<bool, 256> plain_byte = make_plain_table();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Whether a number whose conversion left the float range lies below it rather than above: the
// decimal exponent of its first significant digit is negative.
bool is_tiny(std::string_view text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  long long magnitude = 0; // decimal exponent of the first significant digit, before "e"
  bool seen_digit = false;
  bool after_point = false;
  long long zeros_after_point = 0;
  long long int_digits = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      after_point = true;
    } else if (!seen_digit && c == '0') {
      if (after_point)
        ++zeros_after_point;
    } else {
      if (!seen_digit && after_point)
        magnitude = -zeros_after_point - 1;
      seen_digit = true;
      if (!after_point)
        ++int_digits;
    }
  }
  if (int_digits > 0)
    magnitude = int_digits - 1;
  long long exponent = 0;
  bool negative = false;
  if (i < text.size()) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      negative = text[i++] == '-';
    for (; i < text.size(); ++i)
      if (exponent < 1'000'000'000)
        exponent = exponent * 10 + (text[i] - '0');
  }
  return magnitude + (negative ? -exponent : exponent) < 0;
}

template <class T> std::from_chars_result parse_float(std::string_view text, T& out) {
  auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  if (res.ec == std::errc::result_out_of_range && is_tiny(text)) {
    out = text[0] == '-' ? -T(0) : T(0);
    res.ec = std::errc{};
  }
  return res;
}

} // namespace

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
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

int Reader::peek() {
  const std::size_t n = text_.size();
  while (pos_ < n) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
      return static_cast<unsigned char>(c);
    ++pos_;
  }
  return -1;
}

bool Reader::begin_array() {
  if (depth_ >= max_depth)
    return fail_peek("recursion limit exceeded");
  ++depth_;
  ++pos_;
  return true;
}

bool Reader::begin_object() {
  return begin_array();
}

Next Reader::next_element(bool& first) {
  int c = peek();
  if (c == ']')
    return Next::End;
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
    if (c == ']')
      return fail_peek("trailing comma"), Next::Error;
    if (c < 0)
      return fail_peek("EOF while parsing a value"), Next::Error;
    return Next::Item;
  }
  if (c < 0)
    return fail_peek("EOF while parsing a list"), Next::Error;
  if (!first)
    return fail_peek("expected `,` or `]`"), Next::Error;
  first = false;
  return Next::Item;
}

Next Reader::next_key(bool& first, std::string_view& key) {
  int c = peek();
  if (c == '}')
    return Next::End;
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
  } else if (c < 0) {
    return fail_peek("EOF while parsing an object"), Next::Error;
  } else if (!first) {
    return fail_peek("expected `,` or `}`"), Next::Error;
  }
  first = false;
  if (c == '"')
    return read_string(key) ? Next::Item : Next::Error;
  if (c == '}')
    return fail_peek("trailing comma"), Next::Error;
  if (c < 0)
    return fail_peek("EOF while parsing a value"), Next::Error;
  return fail_peek("key must be a string"), Next::Error;
}

bool Reader::colon() {
  const int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  return fail_peek(c < 0 ? "EOF while parsing an object" : "expected `:`");
}

bool Reader::end_array() {
  ++pos_;
  --depth_;
  return true;
}

bool Reader::end_object() {
  return end_array();
}

bool Reader::end_fixed_array() {
  const int c = peek();
  if (c == ']')
    return end_array();
  if (c < 0)
    return fail_peek("EOF while parsing a list");
  if (c == ',') {
    ++pos_;
    if (peek() == ']')
      return fail_peek("trailing comma");
  }
  return fail_peek("trailing characters");
}

bool Reader::skip_value() {
  std::string_view ignored;
  Number number;
  bool first = true;
  switch (const int c = peek()) {
  case 'n':
    return read_literal("null");
  case 't':
    return read_literal("true");
  case 'f':
    return read_literal("false");
  case '"':
    return read_string(ignored);
  case '[':
    if (!begin_array())
      return false;
    for (;;) {
      const Next next = next_element(first);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        return end_array();
      if (!skip_value())
        return false;
    }
  case '{':
    if (!begin_object())
      return false;
    for (;;) {
      const Next next = next_key(first, ignored);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        return end_object();
      if (!colon() || !skip_value())
        return false;
    }
  default:
    if (c == '-' || (c >= '0' && c <= '9'))
      return parse_number_text(number);
    return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
}

bool Reader::finish() {
  if (failed_)
    return false;
  if (peek() >= 0)
    return fail_peek("trailing characters");
  return true;
}

bool Reader::read_literal(std::string_view word) {
  for (const char expected : word) {
    if (pos_ >= text_.size())
      return fail("EOF while parsing a value");
    if (text_[pos_++] != expected)
      return fail("expected ident");
  }
  return true;
}

bool Reader::parse_number_text(Number& out) {
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative)
    ++pos_;
  if (pos_ >= n)
    return fail("EOF while parsing a value");
  const char lead = text_[pos_++];
  std::uint64_t magnitude = 0;
  bool overflow = false;
  bool is_float = false;
  if (lead == '0') {
    if (pos_ < n && is_digit(text_[pos_]))
      return fail_peek("invalid number");
  } else if (lead >= '1' && lead <= '9') {
    magnitude = static_cast<std::uint64_t>(lead - '0');
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (; pos_ < n && is_digit(text_[pos_]); ++pos_) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (overflow || magnitude > (max - digit) / 10)
        overflow = true;
      else
        magnitude = magnitude * 10 + digit;
    }
  } else {
    return fail("invalid number");
  }
  if (pos_ < n && text_[pos_] == '.') {
    ++pos_;
    is_float = true;
    if (pos_ >= n)
      return fail_peek("EOF while parsing a value");
    if (!is_digit(text_[pos_]))
      return fail_peek("invalid number");
    while (pos_ < n && is_digit(text_[pos_]))
      ++pos_;
  }
  if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    is_float = true;
    if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-'))
      ++pos_;
    if (pos_ >= n)
      return fail("EOF while parsing a value");
    if (!is_digit(text_[pos_++]))
      return fail("invalid number");
    while (pos_ < n && is_digit(text_[pos_]))
      ++pos_;
  }
  out.text = text_.substr(start, pos_ - start);
  constexpr std::uint64_t min_magnitude = std::uint64_t{1} << 63;
  if (is_float || overflow) {
    out.kind = Number::Kind::Float;
  } else if (!negative) {
    out.kind = Number::Kind::Unsigned;
    out.u = magnitude;
  } else if (magnitude == 0 || magnitude > min_magnitude) {
    out.kind = Number::Kind::Float; // -0 keeps its sign as a float
  } else {
    out.kind = Number::Kind::Signed;
    out.i = magnitude == min_magnitude ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(magnitude);
  }
  return true;
}

bool Reader::read_number(Number& out) {
  return parse_number_text(out);
}

bool Reader::number_to_f64(const Number& n, double& out) {
  switch (n.kind) {
  case Number::Kind::Unsigned:
    out = static_cast<double>(n.u);
    return true;
  case Number::Kind::Signed:
    out = static_cast<double>(n.i);
    return true;
  case Number::Kind::Float:
    break;
  }
  if (parse_float(n.text, out).ec != std::errc{})
    return fail("number out of range");
  return true;
}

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
  const auto lead = static_cast<unsigned char>(text_[i]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0; // overlong
    if (lead == 0xED)
      high = 0x9F; // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90; // overlong
    if (lead == 0xF4)
      high = 0x8F; // beyond U+10FFFF
  } else {
    ++i;
    return fail("invalid unicode code point");
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text_.size()) {
      i = text_.size();
      return fail("EOF while parsing a string");
    }
    const auto b = static_cast<unsigned char>(text_[i + k]);
    if (b < low || b > high) {
      i += k + 1;
      return fail("invalid unicode code point");
    }
    low = 0x80;
    high = 0xBF;
  }
  i += length;
  return true;
}

bool Reader::read_hex4(std::uint32_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return fail("EOF while parsing a string");
  }
  out = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int v = hex_value(text_[pos_++]);
    valid = valid && v >= 0;
    out = out << 4 | static_cast<std::uint32_t>(v & 15);
  }
  return valid || fail("invalid escape");
}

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
  append_utf8(cp);
  return true;
}

void Reader::append_utf8(std::uint32_t cp) {
  if (cp < 0x80) {
    scratch_ += static_cast<char>(cp);
  } else if (cp < 0x800) {
    scratch_ += static_cast<char>(0xC0 | cp >> 6);
    scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    scratch_ += static_cast<char>(0xE0 | cp >> 12);
    scratch_ += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    scratch_ += static_cast<char>(0xF0 | cp >> 18);
    scratch_ += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    scratch_ += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool Reader::read_string_value(std::string& out) {
  std::string_view view;
  if (peek() != '"')
    return invalid_type("a string");
  if (!read_string(view))
    return false;
  out.assign(view);
  return true;
}

bool Reader::read_bool_value(bool& out) {
  const int c = peek();
  if (c == 't')
    return out = true, read_literal("true");
  if (c == 'f')
    return out = false, read_literal("false");
  return invalid_type("a boolean");
}

bool Reader::read_f32_value(float& out) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9'))
    return invalid_type("f32");
  Number n;
  if (!parse_number_text(n))
    return false;
  if (n.kind == Number::Kind::Unsigned && n.u < (std::uint64_t{1} << 24)) {
    out = static_cast<float>(n.u); // exact
    return true;
  }
  // Refused rather than read as an infinity, which no later text could hold.
  if (parse_float(n.text, out).ec != std::errc{})
    return fail("number out of range");
  return true;
}

bool Reader::read_unsigned_value(std::uint64_t& out, std::uint64_t max, std::string_view what) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9'))
    return invalid_type(what);
  Number n;
  if (!parse_number_text(n))
    return false;
  if (n.kind == Number::Kind::Unsigned && n.u <= max) {
    out = n.u;
    return true;
  }
  if (n.kind == Number::Kind::Float) {
    const std::string found = describe_number(n);
    return !failed_ && fail("invalid type: " + found + ", expected " + std::string(what));
  }
  return fail("invalid value: " + describe_number(n) + ", expected " + std::string(what));
}

bool Reader::take_null() {
  return peek() == 'n' && read_literal("null");
}

std::string Reader::describe_number(const Number& n) {
  switch (n.kind) {
  case Number::Kind::Unsigned:
    return "integer `" + std::to_string(n.u) + "`";
  case Number::Kind::Signed:
    return "integer `" + std::to_string(n.i) + "`";
  case Number::Kind::Float:
    break;
  }
  double value = 0.0;
  if (!number_to_f64(n, value))
    return {};
  std::string digits = shortest_no_exponent(value);
  if (digits.find('.') == std::string::npos)
    digits += ".0";
  return "floating point `" + digits + "`";
}

bool Reader::invalid_type(std::string_view expected) {
  std::string found;
  Number n;
  std::string_view s;
  switch (const int c = peek()) {
  case 'n':
    if (!read_literal("null"))
      return false;
    found = "null";
    break;
  case 't':
    if (!read_literal("true"))
      return false;
    found = "boolean `true`";
    break;
  case 'f':
    if (!read_literal("false"))
      return false;
    found = "boolean `false`";
    break;
  case '"':
    if (!read_string(s))
      return false;
    found = describe_string(s);
    break;
  case '[':
    found = "sequence";
    break;
  case '{':
    found = "map";
    break;
  default:
    if (c == '-' || (c >= '0' && c <= '9')) {
      if (!parse_number_text(n))
        return false;
      found = describe_number(n);
      if (failed_)
        return false;
      break;
    }
    return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
  return fail("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::fail_at(std::string message, std::size_t end) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    error_end_ = end;
  }
  return false;
}

bool Reader::fail(std::string message) {
  return fail_at(std::move(message), pos_);
}

bool Reader::fail_peek(std::string message) {
  return fail_at(std::move(message), pos_ < text_.size() ? pos_ + 1 : pos_);
}

Error Reader::error() const {
  Error e;
  e.message = message_;
  std::size_t line_start = 0;
  const char* base = text_.data();
  for (const char* p = base; p < base + error_end_;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(base + error_end_ - p));
    if (nl == nullptr)
      break;
    ++e.line;
    p = static_cast<const char*>(nl) + 1;
    line_start = static_cast<std::size_t>(p - base);
  }
  e.column = error_end_ - line_start;
  return e;
}

} // namespace plantora::json
