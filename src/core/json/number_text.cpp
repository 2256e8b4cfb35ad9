#include "json/number_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Shortest round-trip decimals found with exact double arithmetic, for |value| in [1e-3, 2^24):
// the common coordinates, at a fraction of the general path's cost. `value` times 10^d is exact in
// a double for d <= 12, and so are the rounding gaps around it, so the first d whose nearest
// integer reads back as `value` gives the fewest digits, and that integer is the closest of them.
// Exact ties are left to the general path. Returns nullptr when it does not apply.
char* write_f32_decimal(char* out, float value) {
  static constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                     1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  const float a = std::fabs(value);
  if (!(a >= 1e-3f && a < 16777216.0f))
    return nullptr;
  const auto bits = std::bit_cast<std::uint32_t>(a);
  const double half_up = (static_cast<double>(std::bit_cast<float>(bits + 1)) - a) * 0.5;
  // Below a power of two the next float down is twice as close.
  const double half_down = (bits & 0x7FFFFFu) == 0 ? half_up * 0.5 : half_up;
  const bool even = (bits & 1u) == 0;
  for (int d = 0; d <= 12; ++d) {
    const double x = static_cast<double>(a) * pow10[d];
    if (x >= 4503599627370496.0) // 2^52: x + 0.5 would no longer be exact
      return nullptr;
    const auto n = static_cast<std::uint64_t>(x + 0.5);
    const double diff = static_cast<double>(n) - x;
    if (diff == 0.5 || diff == -0.5)
      return nullptr;
    const double gap = (diff >= 0 ? half_up : half_down) * pow10[d];
    const double off = std::fabs(diff);
    if (!(off < gap || (off == gap && even)))
      continue;
    if (value < 0)
      *out++ = '-';
    const auto scale = static_cast<std::uint64_t>(pow10[d]);
    out = std::to_chars(out, out + 24, n / scale).ptr;
    *out++ = '.';
    if (d == 0) {
      *out++ = '0';
      return out;
    }
    std::uint64_t frac = n % scale;
    for (int k = d - 1; k >= 0; --k, frac /= 10)
      out[k] = static_cast<char>('0' + frac % 10);
    return out + d;
  }
  return nullptr;
}

char* write_f32_general(char* out, float value) {
  const Digits d = shortest_digits(value);
  if (d.negative)
    *out++ = '-';
  const char* digits = d.buf;
  const int n = d.count;
  const int kk = d.point;
  const auto copy = [&out](const char* from, int count) {
    std::memcpy(out, from, static_cast<std::size_t>(count));
    out += count;
  };
  const auto zeros = [&out](int count) {
    std::memset(out, '0', static_cast<std::size_t>(count));
    out += count;
  };
  if (n <= kk && kk <= 13) {
    copy(digits, n);
    zeros(kk - n);
    copy(".0", 2);
  } else if (0 < kk && kk <= 13) {
    copy(digits, kk);
    *out++ = '.';
    copy(digits + kk, n - kk);
  } else if (-6 < kk && kk <= 0) {
    copy("0.", 2);
    zeros(-kk);
    copy(digits, n);
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      copy(digits + 1, n - 1);
    }
    *out++ = 'e';
    out = std::to_chars(out, out + 8, kk - 1).ptr;
  }
  return out;
}

// The quick path serves this form too: its text of a whole value only adds ".0".
void append_plain_f32(std::string& out, float value) {
  char text[F32_JSON_MAX];
  if (char* end = write_f32_decimal(text, value)) {
    if (end[-1] == '0' && end[-2] == '.')
      end -= 2;
    out.append(text, end);
    return;
  }
  append_plain(out, value);
}

} // namespace

char* write_f32_json(char* out, float value) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (value == 0.0f) {
    if (std::signbit(value))
      *out++ = '-';
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  if (char* end = write_f32_decimal(out, value))
    return end;
  return write_f32_general(out, value);
}

void append_f32_json(std::string& out, float value) {
  const std::size_t old = out.size();
  out.resize_and_overwrite(old + F32_JSON_MAX, [&](char* base, std::size_t) {
    return static_cast<std::size_t>(write_f32_json(base + old, value) - base);
  });
}

std::string f32_json_general(float value) {
  std::string out(F32_JSON_MAX, '\0');
  out.resize(static_cast<std::size_t>(write_f32_general(out.data(), value) - out.data()));
  return out;
}

std::string f32_to_json(float value) {
  std::string out;
  append_f32_json(out, value);
  return out;
}

void append_shortest_no_exponent(std::string& out, float value) {
  append_plain_f32(out, value);
}
void append_shortest_no_exponent(std::string& out, double value) {
  append_plain(out, value);
}

std::string shortest_no_exponent(float value) {
  std::string out;
  append_plain_f32(out, value);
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
