/*
 * Checks and repairs UTF-8 text: ascii_run skips ASCII eight bytes at a time, and decode_utf8_at
 * handles each non-ASCII character between runs. sanitize_utf8 returns valid text unchanged and
 * otherwise rebuilds it.
 */
#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace plantora::util {

namespace {

// Bytes from `i` on that are ASCII, tested a word at a time: nearly all of what is checked is.
std::size_t ascii_run(std::string_view text, std::size_t i) {
  // The top bit of each byte; any set marks a non-ASCII byte in the word.
  constexpr std::uint64_t high = 0x8080808080808080ull;
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & high) != 0)
      break;
    i += 8;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
    ++i;
  return i;
}

} // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while ((i = ascii_run(text, i)) < text.size()) {
    char32_t cp;
    std::size_t len;
    if (!decode_utf8_at(text, i, cp, len))
      return false;
    i += len;
  }
  return true;
}

std::string sanitize_utf8(std::string_view text, Utf8Replacement replacement) {
  if (is_valid_utf8(text))
    return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t len;
    if (decode_utf8_at(text, i, cp, len)) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // A cut "\xE2\x82" at the end has len 2, so it gives one U+FFFD and a step of 2; under
      // EachByte the step is 1, and the lone 0x82 then gives a second.
      i += replacement == Utf8Replacement::EachByte ? 1 : len;
    }
  }
  return out;
}

} // namespace plantora::util
