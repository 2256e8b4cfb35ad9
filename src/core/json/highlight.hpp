#pragma once
// Colouring of JSON text for display: a one-pass scan into coloured byte ranges. It never
// judges validity; every byte of the text lands in exactly one section, in order.

#include "drawing/shape.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plantora::json {

enum class JsonTokenKind : std::uint8_t {
  Key,
  String,
  Number,
  Boolean,
  Null,
  Bracket,
  Colon,
  Comma,
  Whitespace,
  Other,
};

// Same in the dark and the light theme; whitespace is fully transparent.
drawing::Color json_token_color(JsonTokenKind kind);

// Bytes [begin, end) of the text.
struct JsonSection {
  std::size_t begin = 0;
  std::size_t end = 0;
  JsonTokenKind kind = JsonTokenKind::Other;
  bool operator==(const JsonSection&) const = default;
};

// The scan as a stream, so a caller can stop once it has the sections it needs.
class JsonTokenScanner {
public:
  explicit JsonTokenScanner(std::string_view text) : text_(text) {}
  // The next section, or none at the end of the text.
  std::optional<JsonSection> next();
  std::size_t position() const { return pos_; }

private:
  std::size_t run_end(std::size_t from, bool (*member)(char)) const;
  std::size_t string_end(std::size_t from) const;
  std::size_t char_end(std::size_t from) const;
  bool starts_with(std::string_view word) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  bool in_object_ = false;
  bool after_colon_ = false;
};

std::vector<JsonSection> highlight_json(std::string_view text);

} // namespace plantora::json
