#pragma once
// The one place UTF-8 is decoded, encoded, checked and repaired. Decoding and encoding are inline:
// the JSON reader calls them for every non-ASCII character of a string.

#include <cstddef>
#include <string>
#include <string_view>

namespace plantora::util {

constexpr bool is_utf8_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Bytes in the sequence `lead` starts: 1 for ASCII, 2 to 4 for a lead byte of a well-formed
// sequence, 0 for a byte that starts none (continuation bytes, C0, C1, F5 to FF).
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

namespace detail {

// The multi-byte part of decode_utf8_at. The bounds of the second byte exclude overlong forms,
// surrogates and code points past U+10FFFF.
inline bool decode_utf8_multi(const unsigned char* p, std::size_t avail, char32_t& cp,
                              std::size_t& len) {
  const unsigned char b0 = p[0];
  const std::size_t need = utf8_sequence_length(b0);
  if (need == 0) {
    len = 1;
    return false;
  }
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 == 0xE0)
    lo = 0xA0;
  else if (b0 == 0xED)
    hi = 0x9F;
  else if (b0 == 0xF0)
    lo = 0x90;
  else if (b0 == 0xF4)
    hi = 0x8F;
  char32_t value = b0 & (0x7F >> need);
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= avail || p[i] < lo || p[i] > hi) {
      len = i; // the maximal subpart read so far is one replacement
      return false;
    }
    value = (value << 6) | (p[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  cp = value;
  len = need;
  return true;
}

} // namespace detail

// Decodes the well-formed character at `pos` (< text.size()); false (and `len` the length of the
// maximal bad subpart, at least 1) when there is none. A subpart that runs into the end of the
// text ends exactly there.
inline bool decode_utf8_at(std::string_view text, std::size_t pos, char32_t& cp, std::size_t& len) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  if (p[0] < 0x80) {
    cp = p[0];
    len = 1;
    return true;
  }
  return detail::decode_utf8_multi(p, text.size() - pos, cp, len);
}

// Appends `cp` (a scalar value) in UTF-8.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  char bytes[4];
  std::size_t n;
  if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    n = 2;
  } else if (cp < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    n = 4;
  }
  for (std::size_t i = 1; i < n; ++i)
    bytes[i] = static_cast<char>(0x80 | ((cp >> (6 * (n - 1 - i))) & 0x3F));
  out.append(bytes, n);
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view text);

enum class Utf8Replacement {
  MaximalSubpart, // one U+FFFD per maximal ill-formed subpart, as Unicode recommends
  EachByte,       // one U+FFFD per byte of an ill-formed sequence
};

// Replaces every ill-formed part by U+FFFD.
std::string sanitize_utf8(std::string_view text,
                          Utf8Replacement replacement = Utf8Replacement::MaximalSubpart);

} // namespace plantora::util
