/*
 * Reads SVG numbers and lengths from attribute text through a position cursor, and converts
 * lengths to user units. Scanner::number accepts an optional sign, digits with an optional
 * fraction, and an exponent only when digits follow it, then hands that span to std::from_chars.
 * parse_number and parse_length run it over trimmed text; what may follow is nothing for a number,
 * or exactly one known unit for a length. to_user_units scales by fixed factors at 96 user units
 * per inch, or by the context's font size or percent base.
 */
#include "importing/svg_number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace plantora::importing {

bool is_svg_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_svg_space(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && is_svg_space(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

void Scanner::skip_spaces() {
  while (pos < text.size() && is_svg_space(text[pos])) {
    ++pos;
  }
}

void Scanner::skip_separator() {
  skip_spaces();
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
    skip_spaces();
  }
}

// The at_end test matters only for '\0': at the end peek() returns '\0', so consume('\0') would
// otherwise succeed past the text.
bool Scanner::consume(char c) {
  if (peek() == c && !at_end()) {
    ++pos;
    return true;
  }
  return false;
}

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// What a number too large or too small for a double stands for: an infinity or zero.
double out_of_range_value(const char* p, const char* last) {
  if (*p == '-' || *p == '+') {
    ++p;
  }
  long long magnitude = 0; // decimal exponent of the first significant digit
  bool seen = false;
  bool after_point = false;
  long long zeros_after_point = 0;
  long long int_digits = 0;
  // Only the mantissa is scanned. Zeros before the first significant digit count only when after
  // the point, and every digit from the first significant one up to the point counts as an integer
  // digit.
  for (; p < last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      after_point = true;
    } else if (!seen && *p == '0') {
      zeros_after_point += after_point ? 1 : 0;
    } else {
      seen = true;
      int_digits += after_point ? 0 : 1;
    }
  }
  // Example: "0.00012" has no integer digits and three zeros after the point, so its first
  // significant digit sits at 10^-4; "123.4" gives 10^2.
  magnitude = int_digits > 0 ? int_digits - 1 : -(zeros_after_point + 1);
  long long exponent = 0;
  if (p < last) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
      ++p;
    }
    for (; p < last; ++p) {
      // Clamped at one billion so a long exponent string cannot overflow; an exponent that large
      // decides the outcome anyway.
      exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1'000'000'000LL);
    }
    exponent = negative ? -exponent : exponent;
  }
  // Example: "1e400" gives 0 + 400 > 0, an infinity; "0.00012e-400" gives -4 - 400, so zero. The
  // caller applies the sign.
  return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

std::optional<double> Scanner::number() {
  // pos moves only on success, so a failed read leaves the cursor where it was.
  const std::size_t start = pos;
  std::size_t i = pos;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  const std::size_t mantissa = i;
  while (i < n && is_digit(text[i])) {
    ++i;
  }
  bool digits = i > mantissa;
  if (i < n && text[i] == '.') {
    const std::size_t frac = i + 1;
    std::size_t j = frac;
    while (j < n && is_digit(text[j])) {
      ++j;
    }
    // A point needs digits on at least one side: "1." keeps its point, while "." alone fails the
    // no-digits check below.
    if (j > frac || digits) {
      digits = digits || j > frac;
      i = j;
    }
  }
  if (!digits) {
    return std::nullopt;
  }
  // An exponent only when digits follow, so "1em" and "2ex" keep their units.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      ++j;
    }
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) {
        ++j;
      }
      i = j;
    }
  }
  // from_chars takes no leading '+'.
  const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
  const char* last = text.data() + i;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // from_chars gives no value for out-of-range magnitudes, so the infinity or zero is derived from
  // the text and the '-' sign restored.
  if (ec == std::errc::result_out_of_range) {
    value = text[start] == '-' ? -out_of_range_value(first, last) : out_of_range_value(first, last);
  } else if (ec != std::errc{} || ptr != last) {
    return std::nullopt;
  }
  pos = i;
  return value;
}

// Reads exactly one character, so arc flags written together, as in "11", give two flags.
std::optional<bool> Scanner::flag() {
  if (pos < text.size() && (text[pos] == '0' || text[pos] == '1')) {
    return text[pos++] == '1';
  }
  return std::nullopt;
}

// Example: " 2.5 " gives 2.5, while "2.5px" fails because the unit is left over.
std::optional<double> parse_number(std::string_view text) {
  Scanner s{trim(text)};
  const auto v = s.number();
  if (!v || !s.at_end()) {
    return std::nullopt;
  }
  return v;
}

std::optional<Length> parse_length(std::string_view text) {
  Scanner s{trim(text)};
  const auto v = s.number();
  if (!v) {
    return std::nullopt;
  }
  // The unit must follow the number directly and match exactly, case included: "12.5mm" gives 12.5
  // Mm, while "12.5 mm" and "12.5MM" fail.
  const std::string_view unit = s.text.substr(s.pos);
  struct Entry {
    std::string_view name;
    LengthUnit unit;
  };
  static constexpr Entry kUnits[] = {{"", LengthUnit::None}, {"px", LengthUnit::Px},
                                     {"pt", LengthUnit::Pt}, {"pc", LengthUnit::Pc},
                                     {"mm", LengthUnit::Mm}, {"cm", LengthUnit::Cm},
                                     {"in", LengthUnit::In}, {"em", LengthUnit::Em},
                                     {"ex", LengthUnit::Ex}, {"%", LengthUnit::Percent}};
  for (const Entry& e : kUnits) {
    if (unit == e.name) {
      return Length{*v, e.unit};
    }
  }
  return std::nullopt;
}

// Example: 12pt gives 16, 2.54cm gives 96, and 50% with a percent base of 200 gives 100; an ex is
// taken as half the font size.
double to_user_units(Length length, const LengthContext& ctx) {
  const double v = length.value;
  switch (length.unit) {
  case LengthUnit::None:
  case LengthUnit::Px:
    return v;
  case LengthUnit::Pt:
    return v * 4.0 / 3.0;
  case LengthUnit::Pc:
    return v * 16.0;
  case LengthUnit::Mm:
    return v * 96.0 / 25.4;
  case LengthUnit::Cm:
    return v * 96.0 / 2.54;
  case LengthUnit::In:
    return v * 96.0;
  case LengthUnit::Em:
    return v * ctx.font_size;
  case LengthUnit::Ex:
    return v * ctx.font_size / 2.0;
  case LengthUnit::Percent:
    return v * ctx.percent_base / 100.0;
  }
  return v;
}

} // namespace plantora::importing
