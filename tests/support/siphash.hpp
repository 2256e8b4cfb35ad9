#pragma once
// 64-bit SipHash-1-3 with both keys zero, fed piece by piece: the change hashes that the
// program's cheaper change detection is checked against.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <highwayhash/sip_hash.h>

namespace plantora::testing {

class SipHasher13 {
public:
  SipHasher13();

  void write(std::span<const std::byte> bytes);
  void write(std::string_view bytes) { write(std::as_bytes(std::span(bytes))); }

  // Fixed-width little-endian values; a string is length-prefixed so that "ab","c" and "a","bc"
  // hash apart.
  void write_u8(std::uint8_t v);
  void write_u32(std::uint32_t v);
  void write_u64(std::uint64_t v);
  void write_f32(float v); // by bit pattern: 0.0 and -0.0 differ, NaN equals itself
  void write_str(std::string_view s);

  // The hash of everything written so far; writing may go on afterwards.
  std::uint64_t finish() const;

private:
  highwayhash::SipHash13State state_;
  unsigned char tail_[8] = {};
  std::size_t tail_len_ = 0;
  std::uint64_t total_len_ = 0;
};

// One-shot hash of a byte string.
std::uint64_t siphash13(std::string_view bytes);

} // namespace plantora::testing
