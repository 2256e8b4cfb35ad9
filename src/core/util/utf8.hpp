#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plantora::util {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view text);

// Decodes the well-formed character at `pos`; false (and `len` the length of the maximal bad
// subpart, at least 1) when there is none.
bool decode_utf8_at(std::string_view text, std::size_t pos, char32_t& cp, std::size_t& len);

// Appends `cp` (a scalar value) in UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Replaces every ill-formed subpart by U+FFFD.
std::string sanitize_utf8(std::string_view text);

} // namespace plantora::util
