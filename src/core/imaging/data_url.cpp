/*
 * Finds data: URLs and reads their bytes as URL and CSS parsing would. An href is trimmed and
 * loses its tabs and line breaks. CSS text is unescaped into a copy with a parallel mask that
 * tells literal quotes and brackets from escaped ones. A payload is percent-decoded, then
 * base64-decoded when its header ends in base64. No helper keeps state between calls.
 */
#include "imaging/data_url.hpp"

#include "util/ascii_case.hpp"
#include "util/hex_digit.hpp"

#include <cstdint>

namespace plantora::imaging {

namespace {

constexpr std::string_view scheme = "data:";

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// URL parsing drops these wherever they stand.
bool is_tab_or_newline(std::uint32_t c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// Leading and trailing C0 controls and spaces, which URL parsing strips.
std::string_view trimmed(std::string_view url) {
  // Every byte up to 0x20, so all C0 controls and the space; the unsigned cast keeps bytes from
  // 0x80 up.
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) {
    url.remove_prefix(1);
  }
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) {
    url.remove_suffix(1);
  }
  return url;
}

// Case-insensitive, so "DATA:" matches too; callers pass `at` no greater than the size, which
// keeps the subtraction from wrapping.
bool starts_with_scheme(std::string_view text, std::size_t at) {
  return text.size() - at >= scheme.size() &&
         util::equals_ignoring_case(text.substr(at, scheme.size()), scheme);
}

// One to four bytes per code point: 0xE9 gives 0xC3 0xA9, its high bits after 0xC0 and its low six
// after 0x80.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// CSS text with its escapes undone (and tabs and line breaks gone). `escaped` marks the bytes
// that came from an escape: an escaped quote or bracket closes nothing.
struct CssText {
  std::string chars;
  std::string escaped;

  void add(std::uint32_t c, bool from_escape) {
    if (is_tab_or_newline(c)) {
      return;
    }
    const std::size_t before = chars.size();
    append_utf8(chars, c);
    // One mask byte per output byte, so escaped[i] describes chars[i] even inside multi-byte
    // characters.
    escaped.append(chars.size() - before, from_escape ? '\1' : '\0');
  }
};

CssText css_unescaped(std::string_view text) {
  CssText out;
  out.chars.reserve(text.size());
  out.escaped.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '\\') {
      out.add(static_cast<unsigned char>(c), false);
      continue;
    }
    if (i == text.size()) {
      break;
    }
    // Up to six hex digits form a code point, and one white space after them (CRLF counting as
    // one) ends the escape and is consumed: "\41 x" gives "Ax".
    if (util::hex_digit_value(text[i]) >= 0) {
      std::uint32_t code = 0;
      for (int k = 0; k < 6 && i < text.size() && util::hex_digit_value(text[i]) >= 0; ++k) {
        code = code * 16 + static_cast<std::uint32_t>(util::hex_digit_value(text[i++]));
      }
      if (i < text.size() && is_ascii_space(text[i])) {
        i += text.substr(i, 2) == "\r\n" ? 2 : 1;
      }
      // Zero, surrogates and values beyond Unicode become U+FFFD, which keeps append_utf8 within
      // its valid forms.
      if (code == 0 || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
        code = 0xfffd;
      }
      out.add(code, true);
    } else if (text[i] == '\n' || text[i] == '\r' || text[i] == '\f') {
      ++i; // a line continuation
    } else {
      // Any other escaped character stands for itself but is marked escaped, so "\)" inside
      // url(...) closes nothing.
      out.add(static_cast<unsigned char>(text[i++]), true);
    }
  }
  return out;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only "%" with two hex digits after it decodes; a lone one, as in "50%", is kept.
    if (text[i] == '%' && i + 2 < text.size() && util::hex_digit_value(text[i + 1]) >= 0 &&
        util::hex_digit_value(text[i + 2]) >= 0) {
      out += static_cast<char>(util::hex_digit_value(text[i + 1]) * 16 +
                               util::hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Forgiving base64: white space anywhere, padding only at the end and only to a whole group.
std::optional<std::string> base64_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  std::size_t digits = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (is_ascii_space(c)) {
      continue;
    }
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = base64_value(c);
    if (v < 0 || padding > 0) {
      return std::nullopt;
    }
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++digits % 4 == 0) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8 & 0xff);
      out += static_cast<char>(bits & 0xff);
      bits = 0;
    }
  }
  // Refuses more than two "=", padding that does not end a group of four, and one leftover digit,
  // which holds only six bits. For "QQ==": bits is 16 << 6 | 16 = 1040, and 1040 >> 4 gives 65,
  // one byte.
  if (padding > 2 || (padding > 0 && (digits + padding) % 4 != 0) || digits % 4 == 1) {
    return std::nullopt;
  }
  if (digits % 4 == 2) {
    out += static_cast<char>(bits >> 4);
  } else if (digits % 4 == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2 & 0xff);
  }
  return out;
}

// The media type ends in ";base64", spaces allowed before the word and after it.
bool says_base64(std::string_view header) {
  while (!header.empty() && is_ascii_space(header.back())) {
    header.remove_suffix(1);
  }
  constexpr std::string_view word = "base64";
  if (header.size() < word.size() ||
      !util::equals_ignoring_case(header.substr(header.size() - word.size()), word)) {
    return false;
  }
  header.remove_suffix(word.size());
  // Only plain spaces may stand between the semicolon and the word; any ASCII white space may
  // follow it.
  while (!header.empty() && header.back() == ' ') {
    header.remove_suffix(1);
  }
  return header.ends_with(';');
}

} // namespace

std::optional<std::string> data_url_of_href(std::string_view value) {
  value = trimmed(value);
  std::string url;
  url.reserve(value.size());
  for (char c : value) {
    if (!is_tab_or_newline(static_cast<unsigned char>(c))) {
      url += c;
    }
  }
  if (!starts_with_scheme(url, 0)) {
    return std::nullopt;
  }
  return url;
}

std::expected<void, std::string> for_each_css_data_url(
    std::string_view text,
    const std::function<std::expected<void, std::string>(std::string_view)>& found) {
  const CssText css = css_unescaped(text);
  const std::string_view chars = css.chars;
  for (std::size_t at = 0; at < chars.size(); ++at) {
    if (!starts_with_scheme(chars, at)) {
      continue;
    }
    std::size_t before = at;
    // Spaces and controls between the opener and the scheme are skipped, so "url( data:x)" still
    // counts.
    while (before > 0 && static_cast<unsigned char>(chars[before - 1]) <= 0x20) {
      --before;
    }
    const char opener = before == 0 ? '\0' : chars[before - 1];
    const char closer = opener == '(' ? ')' : opener;
    if (closer != '"' && closer != '\'' && closer != ')') {
      continue; // a word in text, not a URL
    }
    std::size_t end = at;
    // Runs to the first unescaped closer, or to the end when none follows; the loop's increment
    // then steps over the closer.
    while (end < chars.size() && !(chars[end] == closer && css.escaped[end] == '\0')) {
      ++end;
    }
    if (auto checked = found(trimmed(chars.substr(at, end - at))); !checked) {
      return checked;
    }
    at = end;
  }
  return {};
}

std::optional<std::string> data_url_payload(std::string_view url) {
  // The fragment is cut before the comma is searched for, so a comma inside it never starts a
  // payload.
  url = url.substr(0, url.find('#'));
  const std::size_t comma = url.find(',');
  if (!starts_with_scheme(url, 0) || comma == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string payload = percent_decoded(url.substr(comma + 1));
  // The header is the text between "data:" and the first comma; since percent-decoding comes
  // first, "%2B" in a base64 payload reads as "+".
  if (says_base64(url.substr(scheme.size(), comma - scheme.size()))) {
    return base64_decoded(payload);
  }
  return payload;
}

} // namespace plantora::imaging
