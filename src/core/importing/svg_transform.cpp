/*
 * Parses an SVG transform list into one Transform. parse_transform reads each function name as a
 * run of letters, arguments reads its parenthesised numbers, and one builds the matrix for that
 * name and argument count. The results are multiplied left to right. Any unknown name, wrong count
 * or malformed list makes the whole result empty.
 */
#include "importing/svg_transform.hpp"

#include "importing/svg_number.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace plantora::importing {

namespace {

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// Reads "(" n [,] n ... ")" with at most 6 numbers into `out`; returns how many were read.
std::optional<int> arguments(Scanner& s, std::array<double, 6>& out) {
  s.skip_spaces();
  if (!s.consume('(')) {
    return std::nullopt;
  }
  s.skip_spaces();
  int count = 0;
  while (!s.consume(')')) {
    // A seventh argument fails the whole list rather than being dropped.
    if (count == 6) {
      return std::nullopt;
    }
    const auto v = s.number();
    if (!v) {
      return std::nullopt;
    }
    out[static_cast<std::size_t>(count++)] = *v;
    s.skip_separator();
  }
  return count;
}

std::optional<Transform> one(std::string_view name, const std::array<double, 6>& v, int n) {
  if (name == "matrix" && n == 6) {
    return Transform{v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  if (name == "translate" && (n == 1 || n == 2)) {
    // translate(5) moves by (5, 0), while scale(2) scales both axes by 2.
    return Transform::translate(v[0], n == 2 ? v[1] : 0.0);
  }
  if (name == "scale" && (n == 1 || n == 2)) {
    return Transform::scale(v[0], n == 2 ? v[1] : v[0]);
  }
  if (name == "rotate" && (n == 1 || n == 3)) {
    const double a = radians(v[0]);
    const double cs = std::cos(a);
    const double sn = std::sin(a);
    const Transform r{cs, sn, -sn, cs, 0.0, 0.0};
    if (n == 1) {
      return r;
    }
    // Rotates about (cx, cy): move the centre to the origin, rotate, then move back. For rotate(90
    // 10 0), the point (10, 0) maps to itself.
    return Transform::translate(v[1], v[2]) * r * Transform::translate(-v[1], -v[2]);
  }
  if (name == "skewX" && n == 1) {
    return Transform{1.0, 0.0, std::tan(radians(v[0])), 1.0, 0.0, 0.0};
  }
  if (name == "skewY" && n == 1) {
    return Transform{1.0, std::tan(radians(v[0])), 0.0, 1.0, 0.0, 0.0};
  }
  return std::nullopt;
}

} // namespace

std::optional<Transform> parse_transform(std::string_view text) {
  Scanner s{text};
  // Empty or blank text leaves the identity matrix.
  Transform result;
  s.skip_spaces();
  while (!s.at_end()) {
    const std::size_t start = s.pos;
    while (!s.at_end() &&
           ((s.peek() >= 'a' && s.peek() <= 'z') || (s.peek() >= 'A' && s.peek() <= 'Z'))) {
      ++s.pos;
    }
    const std::string_view name = s.text.substr(start, s.pos - start);
    std::array<double, 6> v{};
    const auto n = arguments(s, v);
    if (!n) {
      return std::nullopt;
    }
    const auto t = one(name, v, *n);
    if (!t) {
      return std::nullopt;
    }
    // Multiplying on the right makes the first function outermost, so "translate(10) scale(2)"
    // maps x = 1 to 12.
    result = result * *t;
    s.skip_separator();
  }
  return result;
}

} // namespace plantora::importing
