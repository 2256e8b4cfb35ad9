#pragma once
// Colouring of JSON text for display: a one-pass scan into coloured byte ranges. It never
// judges validity; every byte of the text lands in exactly one section, in order.

#include "drawing/shape.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// Where a scan stands; resuming from a saved state on the same text continues the scan.
struct JsonScanState {
  std::size_t pos = 0;
  bool in_object = false;
  bool after_colon = false;
};

// The scan as a stream, so a caller can stop once it has the sections it needs.
class JsonTokenScanner {
public:
  using State = JsonScanState;

  explicit JsonTokenScanner(std::string_view text, State state = {})
      : text_(text), pos_(state.pos), in_object_(state.in_object), after_colon_(state.after_colon) {
  }
  // The next section, or none at the end of the text.
  std::optional<JsonSection> next();
  State state() const { return {pos_, in_object_, after_colon_}; }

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

} // namespace plantora::json
