// Numbers: the grammar, the integer kinds and the conversions to 64- and 32-bit floats.
#include "json/number_text.hpp"
#include "json/reader.hpp"

#include <charconv>
#include <limits>

namespace plantora::json {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a number whose conversion left the float range lies below it rather than above: the
// decimal exponent of its first significant digit is negative.
bool is_tiny(std::string_view text) {
  // Example: "0.0012e2" has two zeros after the point, so its first significant digit sits at
  // 10^-3; with exponent 2 the sum is -1, so it is tiny. "12e-400" starts at 10^1 and sums to
  // -399.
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
    // Accumulation stops at 10^9, so a long exponent cannot overflow the long long.
    for (; i < text.size(); ++i)
      if (exponent < 1'000'000'000)
        exponent = exponent * 10 + (text[i] - '0');
  }
  return magnitude + (negative ? -exponent : exponent) < 0;
}

// from_chars reports result_out_of_range both below and above the float range. Only the underflow
// becomes a zero with the text's sign, so "-1e-500" gives -0.0 while "1e500" still fails.
template <class T> std::from_chars_result parse_float(std::string_view text, T& out) {
  auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  if (res.ec == std::errc::result_out_of_range && is_tiny(text)) {
    out = text[0] == '-' ? -T(0) : T(0);
    res.ec = std::errc{};
  }
  return res;
}

} // namespace

// Requires pos_ at '-' or a digit, as after a peek. The integer part is accumulated only to choose
// the kind; the fraction and exponent are checked for form and kept in out.text.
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
  // A leading zero must stand alone, so "01" fails as an invalid number.
  if (lead == '0') {
    if (pos_ < n && is_digit(text_[pos_]))
      return fail_peek("invalid number");
  } else if (lead >= '1' && lead <= '9') {
    magnitude = static_cast<std::uint64_t>(lead - '0');
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (; pos_ < n && is_digit(text_[pos_]); ++pos_) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // The test is true exactly when magnitude * 10 + digit would pass 2^64 - 1. For
      // "18446744073709551616" the last step has magnitude 1844674407370955161 against a bound of
      // 1844674407370955160, so the number becomes a Float.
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
  // Negative integers up to 2^63 fit an int64. Exactly 2^63 maps to INT64_MIN, since negating it
  // as an int64 would overflow; anything larger, and -0, becomes a Float read from the text.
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

// Integer kinds convert directly and round above 2^53. A Float is parsed from its text, where an
// overflow fails but an underflow reads as a signed zero.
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

bool Reader::read_f32_value(float& out) {
  const int c = peek();
  if (c != '-' && (c < '0' || c > '9'))
    return invalid_type("f32");
  Number n;
  if (!parse_number_text(n))
    return false;
  // Every integer below 2^24 is exact in a float. Other numbers are parsed from the text straight
  // into a float, never through a double, so "1e39" fails and "1e-50" reads as 0.
  if (n.kind == Number::Kind::Unsigned && n.u < (std::uint64_t{1} << 24)) {
    out = static_cast<float>(n.u); // exact
    return true;
  }
  // Refused rather than read as an infinity, which no later text could hold.
  if (parse_float(n.text, out).ec != std::errc{})
    return fail("number out of range");
  return true;
}

// With max 255 and `what` "u8", "256" and "-1" give "invalid value: integer ...". "1.5", or an
// integer too large for 64 bits, gives "invalid type: floating point ...".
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
    // describe_number may itself fail for a float out of range; that error is kept and the
    // invalid-type message is dropped.
    return !failed_ && fail("invalid type: " + found + ", expected " + std::string(what));
  }
  return fail("invalid value: " + describe_number(n) + ", expected " + std::string(what));
}

// Floats are named by their 64-bit value, without exponent and always with a point: "1e2" gives
// "floating point `100.0`" and "-0" gives "-0.0". When the value is out of range, it stores an
// error and returns an empty string.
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

} // namespace plantora::json
