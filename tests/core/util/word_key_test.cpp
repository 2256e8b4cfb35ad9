#include "util/word_key.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace plantora::util {
namespace {

std::uint64_t key_of(const std::array<std::uint64_t, 4>& words) {
  WordKey k;
  for (std::uint64_t w : words)
    k.add(w);
  return k.value();
}

// Every change of one or two bits anywhere in a record, and every swap of two of its words,
// gives another key: patterns such as the sign bit flipped in two coordinates must not cancel.
TEST(WordKey, OneOrTwoFlippedBitsAndSwappedWordsChangeTheKey) {
  std::mt19937_64 rng(7);
  const std::array<std::array<std::uint64_t, 4>, 3> records{{
      {0, 0, 0, 0},
      {std::uint64_t{1} << 63, std::uint64_t{1} << 63, 1, 1},
      {rng(), rng(), rng(), rng()},
  }};
  for (const auto& record : records) {
    const std::uint64_t base = key_of(record);
    for (int a = 0; a < 256; ++a) {
      auto once = record;
      once[a / 64] ^= std::uint64_t{1} << (a % 64);
      ASSERT_NE(key_of(once), base) << "bit " << a;
      for (int b = a + 1; b < 256; ++b) {
        auto twice = once;
        twice[b / 64] ^= std::uint64_t{1} << (b % 64);
        ASSERT_NE(key_of(twice), base) << "bits " << a << ", " << b;
      }
    }
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        auto swapped = record;
        std::swap(swapped[i], swapped[j]);
        if (swapped != record) {
          EXPECT_NE(key_of(swapped), base) << "words " << i << ", " << j;
        }
      }
    }
  }
}

} // namespace
} // namespace plantora::util
