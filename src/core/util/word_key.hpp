#pragma once
// The key of one record's values for noticing that it changed. Each word is mixed on its own,
// with a salt of its place, and the results are summed, so the multiplies of a record run side
// by side rather than in one chain. The mix is not linear in the word, so changed words cancel
// out of the sum only by chance, never by the pattern of the change (the same bit flipped in two
// words, or two words swapped). Callers fold the records' values into a chain of their own,
// which keeps the records' order.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plantora::util {

class WordKey {
public:
  void add(std::uint64_t w) {
    // Both halves of the full product: the high half carries what the low half drops.
    const unsigned __int128 p = static_cast<unsigned __int128>(w ^ salt_) * MUL;
    sum_ += static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
    salt_ += STEP;
  }
  void add(float v) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  void add(float x, float y) {
    add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32 |
        std::bit_cast<std::uint32_t>(y));
  }
  // The length, then the bytes a word at a time. The tail is read with whole loads that may
  // overlap bytes already taken, which the length makes unambiguous; byte copies into a word
  // would stall on the load that follows them.
  void add(std::string_view s) {
    const std::size_t size = s.size();
    add(static_cast<std::uint64_t>(size | std::size_t{0xA5} << 56));
    const char* p = s.data();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
      add(load<std::uint64_t>(p + i));
    if (i == size)
      return;
    if (size >= 8) {
      add(load<std::uint64_t>(p + size - 8));
    } else if (size >= 4) {
      add(std::uint64_t{load<std::uint32_t>(p)} << 32 | load<std::uint32_t>(p + size - 4));
    } else {
      add(std::uint64_t{static_cast<unsigned char>(p[0])} |
          std::uint64_t{static_cast<unsigned char>(p[size / 2])} << 8 |
          std::uint64_t{static_cast<unsigned char>(p[size - 1])} << 16);
    }
  }

  std::uint64_t value() const {
    std::uint64_t h = sum_;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
  }

private:
  template <class T> static T load(const char* p) {
    T w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }

  static constexpr std::uint64_t MUL = 0xE7037ED1A0B428DBull;
  static constexpr std::uint64_t STEP = 0x9E3779B97F4A7C15ull;
  std::uint64_t sum_ = 0;
  std::uint64_t salt_ = 0xBF58476D1CE4E5B9ull;
};

} // namespace plantora::util
