#pragma once
// Numbers, lengths and the separators between them, as SVG attribute grammars write them.

#include <optional>
#include <string_view>

namespace plantora::importing {

// A cursor over attribute text; every reader leaves it after what it consumed.
struct Scanner {
  std::string_view text;
  std::size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
  void skip_spaces();
  // Spaces, then at most one comma, then spaces.
  void skip_separator();
  bool consume(char c);
  // An SVG number ("-1.5e3", ".5", "1." ); out of range gives an infinity or 0, never an error.
  std::optional<double> number();
  // A single flag digit of an arc, '0' or '1', which needs no separator after it.
  std::optional<bool> flag();
};

std::optional<double> parse_number(std::string_view text); // whole text, spaces around allowed

bool is_svg_space(char c);
std::string_view trim(std::string_view s);

enum class LengthUnit { None, Px, Pt, Pc, Mm, Cm, In, Em, Ex, Percent };

struct Length {
  double value = 0.0;
  LengthUnit unit = LengthUnit::None;
};

std::optional<Length> parse_length(std::string_view text);

// What a length is relative to, in user units.
struct LengthContext {
  double font_size = 16.0;
  double percent_base = 100.0; // the viewport's width, height or diagonal as the attribute needs
};

double to_user_units(Length length, const LengthContext& ctx);

} // namespace plantora::importing
