/*
 * Splits JSON text into coloured sections for display and never fails. Each call to
 * JsonTokenScanner::next returns the next section from pos_, and json_token_color maps its kind to
 * a colour. Two flags carried between calls tell keys from string values: '{' sets in_object_ and
 * '}' clears it, ':' sets after_colon_ and ',' or '{' clears it. Bytes that start no token become
 * Other, one UTF-8 character at a time.
 */
#include "json/highlight.hpp"

#include "util/utf8.hpp"

#include <algorithm>

namespace plantora::json {

drawing::Color json_token_color(JsonTokenKind kind) {
  switch (kind) {
  case JsonTokenKind::Key:
    return {156, 220, 254, 255};
  case JsonTokenKind::String:
    return {206, 145, 120, 255};
  case JsonTokenKind::Number:
    return {181, 206, 168, 255};
  case JsonTokenKind::Boolean:
  case JsonTokenKind::Null:
    return {86, 156, 214, 255};
  case JsonTokenKind::Bracket:
  case JsonTokenKind::Colon:
  case JsonTokenKind::Comma:
    return {212, 212, 212, 255};
  case JsonTokenKind::Whitespace:
    // Whitespace is fully transparent, with all four components zero.
    return {0, 0, 0, 0};
  case JsonTokenKind::Other:
    break;
  }
  // Other, and any value outside the enum, falls through to this colour.
  return {255, 100, 100, 255};
}

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_number_char(char c) {
  // Signs, dots and exponent letters are accepted anywhere in the run, so "-1.5e+3" and also "1-2"
  // each form one Number section.
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

std::size_t JsonTokenScanner::run_end(std::size_t from, bool (*member)(char)) const {
  while (from < text_.size() && member(text_[from]))
    ++from;
  return from;
}

// Up to the first quotation mark not right after a backslash; an escaped backslash still
// counts as one, so the scan stays a single pass without escape state.
std::size_t JsonTokenScanner::string_end(std::size_t from) const {
  for (std::size_t j = from + 1; j < text_.size(); ++j) {
    if (text_[j] == '"' && text_[j - 1] != '\\')
      return j + 1;
  }
  // An unterminated string runs to the end of the text.
  return text_.size();
}

// One character: a whole UTF-8 sequence, or a single byte where the sequence is broken.
std::size_t JsonTokenScanner::char_end(std::size_t from) const {
  // A length below 1 is raised to 1, so each section always advances pos_.
  const std::size_t len =
      std::max<std::size_t>(1, util::utf8_sequence_length(static_cast<unsigned char>(text_[from])));
  if (from + len > text_.size())
    return from + 1;
  for (std::size_t k = 1; k < len; ++k) {
    if (!util::is_utf8_continuation(static_cast<unsigned char>(text_[from + k])))
      return from + 1;
  }
  return from + len;
}

bool JsonTokenScanner::starts_with(std::string_view word) const {
  return text_.substr(pos_).starts_with(word);
}

std::optional<JsonSection> JsonTokenScanner::next() {
  // At the end of the text there is no section, which tells the caller to stop.
  if (pos_ >= text_.size())
    return std::nullopt;
  const std::size_t begin = pos_;
  const char c = text_[pos_];
  JsonTokenKind kind = JsonTokenKind::Other;
  std::size_t end = begin + 1;
  if (is_space(c)) {
    kind = JsonTokenKind::Whitespace;
    end = run_end(begin, is_space);
  } else if (c == '"') {
    // Inside an object, a string before any colon is a key. In {"a":"b","c":1}, "a" and "c" are
    // keys and "b" is a String, since the comma clears after_colon_.
    kind = in_object_ && !after_colon_ ? JsonTokenKind::Key : JsonTokenKind::String;
    end = string_end(begin);
  } else if (c == ',') {
    kind = JsonTokenKind::Comma;
    after_colon_ = false;
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    kind = JsonTokenKind::Number;
    end = run_end(begin, is_number_char);
  } else if (c == ':') {
    kind = JsonTokenKind::Colon;
    after_colon_ = true;
  } else if (c == 't' && starts_with("true")) {
    kind = JsonTokenKind::Boolean;
    end = begin + 4;
  } else if (c == 'f' && starts_with("false")) {
    kind = JsonTokenKind::Boolean;
    end = begin + 5;
  } else if (c == 'n' && starts_with("null")) {
    kind = JsonTokenKind::Null;
    end = begin + 4;
  } else if (c == '{') {
    kind = JsonTokenKind::Bracket;
    in_object_ = true;
    after_colon_ = false;
  } else if (c == '}') {
    kind = JsonTokenKind::Bracket;
    in_object_ = false;
  } else if (c == '[' || c == ']') {
    kind = JsonTokenKind::Bracket;
  } else {
    end = char_end(begin);
  }
  pos_ = end;
  return JsonSection{begin, end, kind};
}

} // namespace plantora::json
