#pragma once
// Text forms of numbers, independent of the locale: the JSON form of 32-bit floats, the shortest
// form without exponent (SVG attributes, numbers quoted in messages) and fixed decimals.

#include <cstddef>
#include <string>

namespace plantora::json {

// Shortest digits that read back to the same float, laid out as 50.0, 12.5, 0.0025, 1e-7,
// 1.5e-7, 3.4028235e38, -0.0. A NaN or an infinity gives "null".
std::string f32_to_json(float value);
void append_f32_json(std::string& out, float value);
// The same text written at `out`, which has room for F32_JSON_MAX bytes; returns its end.
inline constexpr std::size_t F32_JSON_MAX = 24;
char* write_f32_json(char* out, float value);
// The same text by the general path alone, for finite non-zero values (for tests of the fast one).
std::string f32_json_general(float value);

// Shortest digits that read back to the same value, never with an exponent and without a point
// for whole values: "800", "12.5", "-3", "-0", "NaN", "inf", "-inf".
std::string shortest_no_exponent(float value);
std::string shortest_no_exponent(double value);
void append_shortest_no_exponent(std::string& out, float value);
void append_shortest_no_exponent(std::string& out, double value);

// `decimals` digits after the point, correctly rounded: fixed_decimals(45.0, 2) == "45.00".
// A NaN or an infinity gives "NaN", "inf" or "-inf".
std::string fixed_decimals(double value, int decimals);

} // namespace plantora::json
