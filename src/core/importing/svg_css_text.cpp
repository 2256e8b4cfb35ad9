/*
 * Tokenises the CSS text that the selector and style-sheet code works with. CssCursor walks a
 * string_view by position, skipping blanks and comments and reading identifiers and quoted strings
 * with their backslash escapes decoded to UTF-8. The free functions scan raw text without a
 * cursor: css_block_end matches brackets, css_find looks for stop characters outside nested
 * constructs, and css_without_comments swaps comments for spaces. The first two share skip_opaque,
 * so quotes, comment markers and escaped characters are never taken for brackets or stops.
 */
#include "importing/svg_css_text.hpp"

#include "importing/svg_number.hpp"

#include "util/hex_digit.hpp"
#include "util/utf8.hpp"

#include <algorithm>
#include <vector>

namespace plantora::importing {

namespace {

bool is_newline(char c) {
  return c == '\n' || c == '\r' || c == '\f';
}

// Bytes at or above 0x80 count as name characters, so each byte of a multi-byte UTF-8 character
// passes through unchanged.
bool name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool name_char(char c) {
  return name_start(c) || (c >= '0' && c <= '9') || c == '-';
}

// Steps over a string that starts at `at` (its quote); returns the position past it.
std::size_t skip_string(std::string_view text, std::size_t at) {
  const char quote = text[at];
  std::size_t i = at + 1;
  // An escape steps over two bytes, so an escaped quote does not end the string. A line break
  // stops the string unclosed, and the result then points at the break.
  while (i < text.size() && text[i] != quote && !is_newline(text[i])) {
    i += text[i] == '\\' ? 2 : 1;
  }
  // At the end of text the result is the text size, even when a trailing backslash moved i one
  // past it.
  return i < text.size() && text[i] == quote ? i + 1 : std::min(i, text.size());
}

// Past the comment that starts at `at` ("/*"); the end of the text when it is not closed.
std::size_t skip_comment(std::string_view text, std::size_t at) {
  const std::size_t end = text.find("*/", at + 2);
  return end == std::string_view::npos ? text.size() : end + 2;
}

// Past the string, comment or escape that starts at `i`; `i` itself when none does.
std::size_t skip_opaque(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '"' || c == '\'')
    return skip_string(text, i);
  if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
    return skip_comment(text, i);
  // A lone backslash steps two bytes, which may land one past the end; callers only compare the
  // result against the size.
  if (c == '\\')
    return i + 2;
  return i;
}

} // namespace

bool CssCursor::consume(char c) {
  if (peek() != c) {
    return false;
  }
  ++pos_;
  return true;
}

bool CssCursor::skip_blank() {
  bool space = false;
  // Spaces and comments may interleave in any order; an unclosed comment moves to the end.
  while (!at_end()) {
    if (is_svg_space(text_[pos_])) {
      space = true;
      ++pos_;
    } else if (text_.compare(pos_, 2, "/*") == 0) {
      pos_ = skip_comment(text_, pos_);
    } else {
      break;
    }
  }
  return space;
}

void CssCursor::skip_comments() {
  // Spaces are left in place; only comments that follow each other directly are skipped.
  while (text_.compare(pos_, 2, "/*") == 0) {
    pos_ = skip_comment(text_, pos_);
  }
}

bool CssCursor::escape_at(std::size_t at) const {
  // A backslash at the end has nothing to escape: here it can only end a cut sheet.
  return at + 1 < text_.size() && text_[at] == '\\' && !is_newline(text_[at + 1]);
}

bool CssCursor::at_ident() const {
  const char c = peek();
  if (c == '-') {
    const char next = peek(1);
    // After a leading hyphen there must be a name start, a second hyphen or an escape, so "-1" and
    // a lone "-" are not identifiers.
    return name_start(next) || next == '-' || escape_at(pos_ + 1);
  }
  return name_start(c) || escape_at(pos_);
}

void CssCursor::read_escape(std::string& out) {
  // The cursor is on the backslash. A non-hex character is taken literally ("\." gives ".").
  // Otherwise up to six hex digits give a code point, and one following whitespace is consumed,
  // with CR LF counting as one. So "\31 a" yields "1" and leaves "a" to be read.
  ++pos_; // the backslash
  if (util::hex_digit_value(peek()) < 0) {
    out.push_back(text_[pos_++]); // the rest of a multi-byte character follows as name bytes
    return;
  }
  char32_t cp = 0;
  // At most six digits: "\0000411" reads 0x000041 and leaves "1" as text.
  for (int n = 0; n < 6 && util::hex_digit_value(peek()) >= 0; ++n) {
    cp = cp * 16 + static_cast<char32_t>(util::hex_digit_value(text_[pos_++]));
  }
  if (peek() == '\r' && peek(1) == '\n') {
    pos_ += 2;
  } else if (is_svg_space(peek())) {
    ++pos_;
  }
  // Zero, surrogates and values above 0x10FFFF become U+FFFD before encoding.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    cp = 0xFFFD;
  }
  util::append_utf8(out, cp);
}

std::optional<std::string> CssCursor::ident() {
  if (!at_ident()) {
    return std::nullopt;
  }
  std::string out;
  while (!at_end()) {
    if (name_char(text_[pos_])) {
      out.push_back(text_[pos_++]);
    } else if (escape_at(pos_)) {
      read_escape(out);
    } else {
      break;
    }
  }
  return out;
}

std::optional<std::string> CssCursor::string() {
  const char quote = peek();
  if (quote != '"' && quote != '\'') {
    return std::nullopt;
  }
  ++pos_;
  std::string out;
  while (!at_end()) {
    const char c = text_[pos_];
    if (c == quote) {
      ++pos_;
      return out;
    }
    // An unescaped line break cuts the string: no value, with the cursor left at the break.
    if (is_newline(c)) {
      return std::nullopt;
    }
    if (c != '\\') {
      out.push_back(c);
      ++pos_;
    } else if (pos_ + 1 >= text_.size()) {
      ++pos_;
    } else if (text_[pos_ + 1] == '\r' && peek(2) == '\n') {
      pos_ += 3; // an escaped line break continues the string
    } else if (is_newline(text_[pos_ + 1])) {
      pos_ += 2;
    } else {
      read_escape(out);
    }
  }
  return std::nullopt;
}

std::size_t css_block_end(std::string_view text, std::size_t open) {
  // A stack of expected closers. A closer that does not match the top is stepped over as plain
  // text, so "{ ) }" ends at the '}'. For "(a[b])c" from 0 it returns 6, just past the ')'.
  std::vector<char> closers;
  // Anything other than '{' or '(' maps to ']', so the byte at open must be one of the three
  // brackets.
  const auto closer = [](char c) { return c == '{' ? '}' : c == '(' ? ')' : ']'; };
  closers.push_back(closer(text[open]));
  std::size_t i = open + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (const std::size_t past = skip_opaque(text, i); past != i) {
      i = past;
    } else if (c == closers.back()) {
      closers.pop_back();
      ++i;
      if (closers.empty()) {
        return i;
      }
    } else {
      if (c == '{' || c == '(' || c == '[') {
        closers.push_back(closer(c));
      }
      ++i;
    }
  }
  return text.size();
}

std::size_t css_find(std::string_view text, std::size_t from, std::string_view stops) {
  std::size_t i = from;
  while (i < text.size()) {
    const char c = text[i];
    // Stops are tested before anything is skipped, so a stop that is itself a quote or a bracket
    // is found. Only '(' and '[' blocks are jumped whole; '{' is not.
    if (stops.find(c) != std::string_view::npos) {
      return i;
    }
    if (const std::size_t past = skip_opaque(text, i); past != i) {
      i = past;
    } else if (c == '(' || c == '[') {
      i = css_block_end(text, i);
    } else {
      ++i;
    }
  }
  return text.size();
}

std::string css_without_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = skip_string(text, i);
      out.append(text.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = skip_comment(text, i);
      out.push_back(' ');
    } else if (c == '\\' && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      i += 2;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

} // namespace plantora::importing
