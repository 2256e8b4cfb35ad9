#include "json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace plantora::json {
namespace {

// The shortest round-trip digits of a finite non-zero value and the position of the decimal
// point: the value is 0.D x 10^point.
struct Digits {
  char buf[40];
  int count = 0;
  int point = 0;
  bool negative = false;
  std::string_view digits() const { return {buf, static_cast<std::size_t>(count)}; }
};

template <class T> Digits shortest_digits(T value) {
  char sci[48];
  auto end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  Digits d;
  const char* p = sci;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.')
      d.buf[d.count++] = *p;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  d.point = exponent + 1;
  return d;
}

bool append_special(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

template <class T> void append_plain(std::string& out, T value) {
  if (append_special(out, static_cast<double>(value)))
    return;
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return;
  }
  const Digits d = shortest_digits(value);
  if (d.negative)
    out += '-';
  const std::string_view digits = d.digits();
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += digits;
  } else if (d.point >= d.count) {
    out += digits;
    out.append(static_cast<std::size_t>(d.point - d.count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(d.point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(d.point));
  }
}

void append_exponent(std::string& out, int exponent) {
  char buf[16];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, exponent).ptr);
}

} // namespace

void append_f32_json(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0.0f) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  const Digits d = shortest_digits(value);
  if (d.negative)
    out += '-';
  const std::string_view digits = d.digits();
  const int n = d.count;
  const int kk = d.point;
  if (n <= kk && kk <= 13) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - n), '0');
    out += ".0";
  } else if (0 < kk && kk <= 13) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-6 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    append_exponent(out, kk - 1);
  }
}

std::string f32_to_json(float value) {
  std::string out;
  append_f32_json(out, value);
  return out;
}

void append_shortest_no_exponent(std::string& out, float value) {
  append_plain(out, value);
}
void append_shortest_no_exponent(std::string& out, double value) {
  append_plain(out, value);
}

std::string shortest_no_exponent(float value) {
  std::string out;
  append_plain(out, value);
  return out;
}

std::string shortest_no_exponent(double value) {
  std::string out;
  append_plain(out, value);
  return out;
}

std::string fixed_decimals(double value, int decimals) {
  std::string out;
  if (append_special(out, value))
    return out;
  // The largest double has 309 integer digits.
  char buf[360 + 64];
  const int precision = decimals < 0 ? 0 : (decimals > 64 ? 64 : decimals);
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  out.assign(buf, res.ptr);
  return out;
}

} // namespace plantora::json
