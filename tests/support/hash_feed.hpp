#pragma once
// Gathers the bytes of a change hash in a fixed buffer, so the hasher runs on a few kilobytes at a
// time. Texts are fenced by a 0xFF byte, which UTF-8 never holds; numbers are fixed-width
// little-endian bit patterns, so every value is rendered completely and unambiguously.

#include "support/siphash.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace plantora::testing {

class HashFeed {
public:
  explicit HashFeed(SipHasher13& hasher) : hasher_(hasher) {}
  HashFeed(const HashFeed&) = delete;
  HashFeed& operator=(const HashFeed&) = delete;
  ~HashFeed() { flush(); }

  void text(std::string_view s) {
    if (s.size() >= SIZE - used_) {
      flush();
      if (s.size() >= SIZE) {
        hasher_.write(s);
        s = {};
      }
    }
    if (!s.empty())
      std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
    buf_[used_++] = static_cast<char>(0xFF);
  }

  template <class T> void number(T v) {
    if (sizeof v > SIZE - used_)
      flush();
    if constexpr (std::endian::native == std::endian::big && sizeof v > 1)
      v = std::byteswap(v);
    std::memcpy(buf_ + used_, &v, sizeof v);
    used_ += sizeof v;
  }

private:
  static constexpr std::size_t SIZE = 8192;

  void flush() {
    hasher_.write(std::string_view(buf_, used_));
    used_ = 0;
  }

  SipHasher13& hasher_;
  char buf_[SIZE];
  std::size_t used_ = 0;
};

} // namespace plantora::testing
