/*
 * Parses one sensor reading as a double, taking only the grammar the header states. A leading sign
 * is taken off first and put back at the end, so the named forms (inf, infinity, nan in any case)
 * and the digit form share it. The digit form is checked by hand before from_chars converts it,
 * and a value outside double's range is settled here as infinity or zero rather than refused.
 */
#include "preview/sensor_number.hpp"
#include "util/ascii_case.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace plantora::preview {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> parse_sensor_number(std::string_view text) {
  bool negative = false;
  std::string_view rest = text;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (util::equals_ignoring_case(rest, "inf") || util::equals_ignoring_case(rest, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (util::equals_ignoring_case(rest, "nan"))
    return negative ? -std::numeric_limits<double>::quiet_NaN()
                    : std::numeric_limits<double>::quiet_NaN();

  // Check the grammar ourselves: from_chars also takes forms this one refuses ("nan(…)").
  std::size_t i = 0;
  // Digits on each side of the point are counted, so a lone "." is refused while "5." and ".5"
  // pass.
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < rest.size() && is_digit(rest[i])) {
    ++i;
    ++int_digits;
  }
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && is_digit(rest[i])) {
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0)
    return std::nullopt;
  // An exponent marker must be followed by at least one digit, after an optional sign: "1e" and
  // "1e+" give nothing.
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
      ++i;
    std::size_t exp_digits = 0;
    while (i < rest.size() && is_digit(rest[i])) {
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0)
      return std::nullopt;
  }
  if (i != rest.size())
    return std::nullopt;

  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  // from_chars reports result_out_of_range for magnitudes too large or too small for a double; the
  // magnitude is then judged from the decimal text instead.
  if (ec == std::errc::result_out_of_range) {
    // Out of range rounds to infinity or to zero: tell which from the significand and exponent.
    const bool all_zero = rest.find_first_of("123456789") == std::string_view::npos ||
                          rest.find_first_of("123456789") > rest.find_first_of("eE");
    if (all_zero) {
      value = 0.0;
    } else {
      // Example: for "0.001e400" the first non-zero digit is at index 4 and the point at 1, so
      // lead is -(4-1-1) = -2; -2 + 400 > 0 gives infinity. For "123e-400", lead is 3 and 3 - 400
      // gives 0.0.
      long long lead = 0; // decimal position of the first non-zero digit
      std::size_t point = rest.find('.');
      std::size_t exp_at = rest.find_first_of("eE");
      std::string_view mantissa = rest.substr(0, exp_at);
      if (point == std::string_view::npos)
        point = mantissa.size();
      const std::size_t first = mantissa.find_first_of("123456789");
      lead = first < point ? static_cast<long long>(point - first)
                           : -static_cast<long long>(first - point - 1);
      long long exponent = 0;
      bool exp_neg = false;
      // The exponent stops growing once it reaches a billion, so a very long exponent cannot
      // overflow long long.
      for (std::size_t k = exp_at + 1; k < rest.size(); ++k) {
        if (rest[k] == '-')
          exp_neg = true;
        else if (is_digit(rest[k]) && exponent < 1'000'000'000)
          exponent = exponent * 10 + (rest[k] - '0');
      }
      // Only the sign of lead plus exponent matters here; the leading sign is applied afterwards.
      value = lead + (exp_neg ? -exponent : exponent) > 0 ? std::numeric_limits<double>::infinity()
                                                          : 0.0;
    }
  } else if (ec != std::errc() || end != rest.data() + rest.size()) {
    return std::nullopt;
  }
  // Negation here turns "-0" into -0.0, and out-of-range negatives into -infinity or -0.0.
  return negative ? -value : value;
}

} // namespace plantora::preview
