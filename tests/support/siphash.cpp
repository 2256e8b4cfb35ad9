/*
 * Streams bytes into a SipHash-1-3 state in 8-byte words. write keeps an unfinished word in tail_
 * until later writes complete it. finish pads that tail into a last word along with the total
 * length's low byte. The fixed-width writers go through write_le, so the byte order does not
 * depend on the machine.
 */
#include "support/siphash.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plantora::testing {

namespace {

const highwayhash::SipHash13State::Key kZeroKey = {0, 0};

// Least significant byte first on any machine: 0x0102 as a u32 writes 02 01 00 00.
template <class T> void write_le(SipHasher13& h, T v) {
  unsigned char buf[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    buf[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  h.write(std::as_bytes(std::span(buf)));
}

} // namespace

SipHasher13::SipHasher13() : state_(kZeroKey) {}

void SipHasher13::write(std::span<const std::byte> bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  total_len_ += n;
  // For example, a 3-byte write leaves tail_len_ at 3. A following 6-byte write takes 5 to
  // complete the word, hashes it, and keeps 1 byte as the new tail. After every write, tail_len_
  // stays below 8.
  if (tail_len_ > 0) {
    const std::size_t take = std::min(n, sizeof tail_ - tail_len_);
    std::memcpy(tail_ + tail_len_, p, take);
    tail_len_ += take;
    p += take;
    n -= take;
    if (tail_len_ < sizeof tail_) {
      return;
    }
    state_.Update(reinterpret_cast<const char*>(tail_));
    tail_len_ = 0;
  }
  for (; n >= 8; p += 8, n -= 8) {
    state_.Update(reinterpret_cast<const char*>(p));
  }
  std::memcpy(tail_, p, n);
  tail_len_ = n;
}

void SipHasher13::write_u8(std::uint8_t v) {
  write_le(*this, v);
}
void SipHasher13::write_u32(std::uint32_t v) {
  write_le(*this, v);
}
void SipHasher13::write_u64(std::uint64_t v) {
  write_le(*this, v);
}
void SipHasher13::write_f32(float v) {
  write_u32(std::bit_cast<std::uint32_t>(v));
}

void SipHasher13::write_str(std::string_view s) {
  write_u64(s.size());
  write(s);
}

std::uint64_t SipHasher13::finish() const {
  // A copy, so finish leaves the running state as it was.
  highwayhash::SipHash13State state = state_;
  // Last block: the remaining bytes, zero padding, the total length's low byte on top.
  char last[8] = {};
  std::memcpy(last, tail_, tail_len_);
  last[7] = static_cast<char>(total_len_ & 0xFF);
  state.Update(last);
  return state.Finalize();
}

std::uint64_t siphash13(std::string_view bytes) {
  return highwayhash::SipHash13(kZeroKey, bytes.data(), bytes.size());
}

} // namespace plantora::testing
