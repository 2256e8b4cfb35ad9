#pragma once
// Inherited style of one element in the drawn tree, and the fill and stroke it gives a path.

#include "importing/svg_color.hpp"
#include "importing/svg_style.hpp"
#include "importing/svg_types.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

namespace plantora::importing {

using IdMap = std::unordered_map<std::string_view, pugi::xml_node>;

struct PaintValue {
  enum class Kind { None, Color, CurrentColor, Server };
  Kind kind = Kind::None;
  RgbaColor color;
};

struct Viewport {
  double width = 100.0;
  double height = 100.0;
  double diagonal() const;
};

struct ComputedStyle {
  PaintValue fill{PaintValue::Kind::Color, {}}; // black
  PaintValue stroke;
  double fill_opacity = 1.0;
  double stroke_opacity = 1.0;
  double stroke_width = 1.0;
  Rgb color;
  double font_size = 16.0;
  double opacity = 1.0;  // not inherited
  bool displayed = true; // not inherited

  // The style of a child that specifies `values`.
  ComputedStyle child(const Specified& values, const IdMap& ids, const Viewport& vp) const;

  std::optional<Paint> fill_paint() const;
  std::optional<Stroke> stroke_paint() const;
};

// Whether `text` is a value of the property (or "inherit"); a declaration with any other value is
// dropped from the cascade, as if not written.
bool is_valid_value(Property property, std::string_view text);

} // namespace plantora::importing
