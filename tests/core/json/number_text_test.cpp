#include "json/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace plantora::json {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(NumberText, F32JsonLayout) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {50.0f, "50.0"},
      {1200.0f, "1200.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {3e20f, "3e20"},
      {12.5f, "12.5"},
      {3.14159f, "3.14159"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {0.0025f, "0.0025"},
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {123456790.0f, "123456790.0"},
      {-2.25f, "-2.25"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {1.5e13f, "1.5e13"},
      {nan, "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(f32_to_json(c.value), c.text) << c.text;
}

// Both forms must read back to the very same float, across the whole range.
TEST(NumberText, FormsReadBackExactly) {
  for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 7919) {
    for (const float sign : {1.0f, -1.0f}) {
      const float value = sign * std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      for (const std::string& text : {f32_to_json(value), shortest_no_exponent(value)}) {
        float back = 0.0f;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc{}) << text;
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
      }
    }
  }
}

// The quick path for everyday coordinates must give the general path's text, at its edges too:
// the ends of its range, powers of two, ties, and values just beside round decimals; so must the
// form without exponent that takes the same path (the general text there needs no exponent).
TEST(NumberText, F32JsonQuickPathMatchesGeneral) {
  std::vector<float> values = {1e-3f,       0.0009999999f, 16777215.0f, 16777216.0f, 8388607.5f,
                               2097152.25f, 1234567.5f,    0.1f,        0.3f,        1.0f,
                               2.0f,        0.5f,          4096.0f,     99999.99f,   0.001953125f};
  for (const float edge : {1e-3f, 0.1f, 1.0f, 10.0f, 1024.0f, 16777216.0f}) {
    const auto bits = std::bit_cast<std::uint32_t>(edge);
    for (std::uint32_t k = 0; k < 8; ++k) {
      values.push_back(std::bit_cast<float>(bits + k));
      values.push_back(std::bit_cast<float>(bits - k));
    }
  }
  // Every float of a few ranges where coordinates live, seen through a stride.
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1e-3f);
       bits < std::bit_cast<std::uint32_t>(16777216.0f); bits += 997)
    values.push_back(std::bit_cast<float>(bits));
  for (const float v : values) {
    for (const float s : {v, -v}) {
      const std::string general = f32_json_general(s);
      ASSERT_EQ(f32_to_json(s), general) << std::hexfloat << s;
      const std::string whole =
          general.ends_with(".0") ? general.substr(0, general.size() - 2) : general;
      ASSERT_EQ(shortest_no_exponent(s), whole) << std::hexfloat << s;
    }
  }
}

TEST(NumberText, ShortestWithoutExponent) {
  EXPECT_EQ(shortest_no_exponent(800.0f), "800");
  EXPECT_EQ(shortest_no_exponent(12.5f), "12.5");
  EXPECT_EQ(shortest_no_exponent(0.1f), "0.1");
  EXPECT_EQ(shortest_no_exponent(-3.0f), "-3");
  EXPECT_EQ(shortest_no_exponent(1e20f), "100000000000000000000");
  EXPECT_EQ(shortest_no_exponent(1.5e-7f), "0.00000015");
  EXPECT_EQ(shortest_no_exponent(0.0f), "0");
  EXPECT_EQ(shortest_no_exponent(-0.0f), "-0");
  EXPECT_EQ(shortest_no_exponent(nan), "NaN");
  EXPECT_EQ(shortest_no_exponent(inf), "inf");
  EXPECT_EQ(shortest_no_exponent(-inf), "-inf");
  // Doubles keep their own shortest digits.
  EXPECT_EQ(shortest_no_exponent(30.0), "30");
  EXPECT_EQ(shortest_no_exponent(0.1), "0.1");
  EXPECT_EQ(shortest_no_exponent(1e300).size(), 301u);
  EXPECT_EQ(shortest_no_exponent(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(NumberText, FixedDecimals) {
  EXPECT_EQ(fixed_decimals(45.0, 2), "45.00");
  EXPECT_EQ(fixed_decimals(-12.345678, 2), "-12.35");
  EXPECT_EQ(fixed_decimals(400.0f, 2), "400.00");
  EXPECT_EQ(fixed_decimals(0.004, 2), "0.00");
  EXPECT_EQ(fixed_decimals(2.5, 0), "2"); // ties go to even on the exact value
  EXPECT_EQ(fixed_decimals(1e20, 1), "100000000000000000000.0");
  EXPECT_EQ(fixed_decimals(std::numeric_limits<double>::max(), 2).size(), 312u);
  EXPECT_EQ(fixed_decimals(std::nan(""), 2), "NaN");
  EXPECT_EQ(fixed_decimals(-HUGE_VAL, 2), "-inf");
}

} // namespace
} // namespace plantora::json
