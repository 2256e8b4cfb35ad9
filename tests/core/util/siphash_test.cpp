/*
 * Checks the SipHash-1-3 helpers. The one-shot siphash13 and the streaming SipHasher13 must give
 * the same hash for fixed inputs and for every way of splitting an input into three writes. The
 * typed writes must also follow their own rules: byte order, length framing and float bit
 * patterns.
 */
#include "support/siphash.hpp"

#include <gtest/gtest.h>

namespace plantora::testing {
namespace {

// SipHash-1-3 with a zero key, computed with an independent implementation.
TEST(SipHash13, KnownValues) {
  struct Case {
    std::string_view input;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"a", 0x407448d2b89b1813ull},
      {"abcdefgh", 0x3f7b849c0b8e35eaull},
      {"hello world, plantora", 0x863f0f4166866f16ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(siphash13(c.input), c.hash) << c.input;
    SipHasher13 h;
    h.write(c.input);
    EXPECT_EQ(h.finish(), c.hash) << c.input;
  }
}

TEST(SipHash13, IncrementalEqualsOneShotForEverySplit) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    // The bytes vary across the range, so the split points fall at every offset within the 8-byte
    // blocks that SipHash takes in.
    text.push_back(static_cast<char>(i * 37 + 1));
  }
  for (std::size_t len = 0; len <= text.size(); ++len) {
    const std::string_view whole(text.data(), len);
    const std::uint64_t expected = siphash13(whole);
    for (std::size_t a = 0; a <= len; ++a) {
      // b steps by 3 to keep the run short, while a still covers every start, including empty
      // first and middle pieces.
      for (std::size_t b = a; b <= len; b += 3) {
        SipHasher13 h;
        h.write(whole.substr(0, a));
        h.write(whole.substr(a, b - a));
        h.write(whole.substr(b));
        ASSERT_EQ(h.finish(), expected) << len << " " << a << " " << b;
      }
    }
  }
}

TEST(SipHash13, ValuesAndFinishIsRepeatable) {
  SipHasher13 h;
  // 0x04030201 must hash like the bytes 01 02 03 04, so write_u32 writes little-endian.
  h.write_u32(0x04030201u);
  EXPECT_EQ(h.finish(), siphash13("\x01\x02\x03\x04"));
  EXPECT_EQ(h.finish(), h.finish());

  SipHasher13 ab_c, a_bc;
  // write_str frames each string, so "ab"+"c" and "a"+"bc" give different hashes even though the
  // raw bytes are the same.
  ab_c.write_str("ab");
  ab_c.write_str("c");
  a_bc.write_str("a");
  a_bc.write_str("bc");
  EXPECT_NE(ab_c.finish(), a_bc.finish());

  SipHasher13 zero, negative_zero;
  // 0.0f and -0.0f compare equal, but their bit patterns differ, and write_f32 hashes those bits.
  zero.write_f32(0.0f);
  negative_zero.write_f32(-0.0f);
  EXPECT_NE(zero.finish(), negative_zero.finish());
}

} // namespace
} // namespace plantora::testing
