/*
 * Carries out the Reader's grammar steps, typed reads and error bookkeeping, moving pos_ past each
 * byte it consumes. A caller opens a container with begin_array or begin_object. It then loops on
 * next_element, or on next_key and then colon, with a `first` flag that it owns, and closes with
 * end_array or end_object, as skip_value does. Every failure passes through fail_at, which keeps
 * only the first message and its end offset for error().
 */
#include "json/reader.hpp"

#include <cstring>

namespace plantora::json {

// Consumes only white space, so the byte it finds stays at pos_. Returning it as unsigned char
// keeps bytes from 0x80 up positive, apart from the -1 end mark.
int Reader::peek() {
  const std::size_t n = text_.size();
  while (pos_ < n) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
      return static_cast<unsigned char>(c);
    ++pos_;
  }
  return -1;
}

// The caller has peeked the opening byte, and the increment skips it. The check comes before the
// increment, so with max_depth 128 the 129th open container fails.
bool Reader::begin_array() {
  if (depth_ >= max_depth)
    return fail_peek("recursion limit exceeded");
  ++depth_;
  ++pos_;
  return true;
}

bool Reader::begin_object() {
  return begin_array();
}

// A comma is taken only after an element. For "[1,]" the comma is consumed and the ']' behind it
// fails as a trailing comma. A comma before the first element comes back as Item and is left for
// the value read.
Next Reader::next_element(bool& first) {
  int c = peek();
  if (c == ']')
    return Next::End;
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
    if (c == ']')
      return fail_peek("trailing comma"), Next::Error;
    if (c < 0)
      return fail_peek("EOF while parsing a value"), Next::Error;
    return Next::Item;
  }
  if (c < 0)
    return fail_peek("EOF while parsing a list"), Next::Error;
  if (!first)
    return fail_peek("expected `,` or `]`"), Next::Error;
  first = false;
  return Next::Item;
}

// Follows the same steps as next_element, but after a comma the next byte must open a string key,
// and the key view comes from read_string.
Next Reader::next_key(bool& first, std::string_view& key) {
  int c = peek();
  if (c == '}')
    return Next::End;
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
  } else if (c < 0) {
    return fail_peek("EOF while parsing an object"), Next::Error;
  } else if (!first) {
    return fail_peek("expected `,` or `}`"), Next::Error;
  }
  first = false;
  if (c == '"')
    return read_string(key) ? Next::Item : Next::Error;
  if (c == '}')
    return fail_peek("trailing comma"), Next::Error;
  if (c < 0)
    return fail_peek("EOF while parsing a value"), Next::Error;
  return fail_peek("key must be a string"), Next::Error;
}

bool Reader::colon() {
  const int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  return fail_peek(c < 0 ? "EOF while parsing an object" : "expected `:`");
}

// Makes no check of the byte; it relies on next_element or next_key having returned End at ']' or
// '}'.
bool Reader::end_array() {
  ++pos_;
  --depth_;
  return true;
}

bool Reader::end_object() {
  return end_array();
}

// A record read as "[1,2,3]" with two fields stops at the comma and fails with "trailing
// characters", while "[1,2,]" gives "trailing comma".
bool Reader::end_fixed_array() {
  const int c = peek();
  if (c == ']')
    return end_array();
  if (c < 0)
    return fail_peek("EOF while parsing a list");
  if (c == ',') {
    ++pos_;
    if (peek() == ']')
      return fail_peek("trailing comma");
  }
  return fail_peek("trailing characters");
}

// Because peek consumes nothing, read_literal gets the whole word here. Recursion through the
// container cases is bounded by the depth check in begin_array.
bool Reader::skip_value() {
  std::string_view ignored;
  Number number;
  bool first = true;
  switch (const int c = peek()) {
  case 'n':
    return read_literal("null");
  case 't':
    return read_literal("true");
  case 'f':
    return read_literal("false");
  case '"':
    return read_string(ignored);
  case '[':
    if (!begin_array())
      return false;
    for (;;) {
      const Next next = next_element(first);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        return end_array();
      if (!skip_value())
        return false;
    }
  case '{':
    if (!begin_object())
      return false;
    for (;;) {
      const Next next = next_key(first, ignored);
      if (next == Next::Error)
        return false;
      if (next == Next::End)
        return end_object();
      if (!colon() || !skip_value())
        return false;
    }
  default:
    if (c == '-' || (c >= '0' && c <= '9'))
      return parse_number_text(number);
    return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
}

bool Reader::finish() {
  if (failed_)
    return false;
  if (peek() >= 0)
    return fail_peek("trailing characters");
  return true;
}

bool Reader::read_literal(std::string_view word) {
  for (const char expected : word) {
    if (pos_ >= text_.size())
      return fail("EOF while parsing a value");
    if (text_[pos_++] != expected)
      return fail("expected ident");
  }
  return true;
}

bool Reader::read_string_value(std::string& out) {
  std::string_view view;
  if (peek() != '"')
    return invalid_type("a string");
  if (!read_string(view))
    return false;
  out.assign(view);
  return true;
}

// `out` is set before the literal is checked, so it holds the guess even when reading fails.
bool Reader::read_bool_value(bool& out) {
  const int c = peek();
  if (c == 't')
    return out = true, read_literal("true");
  if (c == 'f')
    return out = false, read_literal("false");
  return invalid_type("a boolean");
}

bool Reader::take_null() {
  return peek() == 'n' && read_literal("null");
}

// Scalars are consumed so the message can quote them, as in "invalid type: string \"x\", expected
// a boolean". Arrays and objects are only named and stay unread.
bool Reader::invalid_type(std::string_view expected) {
  std::string found;
  Number n;
  std::string_view s;
  switch (const int c = peek()) {
  case 'n':
    if (!read_literal("null"))
      return false;
    found = "null";
    break;
  case 't':
    if (!read_literal("true"))
      return false;
    found = "boolean `true`";
    break;
  case 'f':
    if (!read_literal("false"))
      return false;
    found = "boolean `false`";
    break;
  case '"':
    if (!read_string(s))
      return false;
    found = describe_string(s);
    break;
  case '[':
    found = "sequence";
    break;
  case '{':
    found = "map";
    break;
  default:
    if (c == '-' || (c >= '0' && c <= '9')) {
      if (!parse_number_text(n))
        return false;
      found = describe_number(n);
      if (failed_)
        return false;
      break;
    }
    return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
  }
  return fail("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::fail_at(std::string message, std::size_t end) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    error_end_ = end;
  }
  return false;
}

bool Reader::fail(std::string message) {
  return fail_at(std::move(message), pos_);
}

// The end lies one past the peeked byte, so the reported column covers that byte; at the end of
// the text it stays there.
bool Reader::fail_peek(std::string message) {
  return fail_at(std::move(message), pos_ < text_.size() ? pos_ + 1 : pos_);
}

// Counts the newlines before error_end_. For "ab\ncd" with error_end_ 5 there is one newline,
// line_start is 3 and the column is 2.
Error Reader::error() const {
  Error e;
  e.message = message_;
  std::size_t line_start = 0;
  const char* base = text_.data();
  for (const char* p = base; p < base + error_end_;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(base + error_end_ - p));
    if (nl == nullptr)
      break;
    ++e.line;
    p = static_cast<const char*>(nl) + 1;
    line_start = static_cast<std::size_t>(p - base);
  }
  e.column = error_end_ - line_start;
  return e;
}

} // namespace plantora::json
