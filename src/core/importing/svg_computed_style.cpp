/*
 * Turns the style values specified on an SVG element into the computed style its children inherit,
 * and from that the fill and stroke a path is drawn with. ComputedStyle::child copies the parent's
 * style and resets the two properties that are not inherited. It then overrides each property
 * whose specified text parses, so text that fails to parse leaves the inherited value. resolve
 * turns a stored PaintValue into a Paint only when a path asks for it, so currentColor takes the
 * colour in effect at that element. is_valid_value uses the same parsers to decide which
 * declarations enter the cascade.
 */
#include "importing/svg_computed_style.hpp"

#include "importing/svg_number.hpp"

#include <algorithm>
#include <cmath>

namespace plantora::importing {

namespace {

// Only gradients and patterns count as paint servers; a url() to any other element falls through
// to the fallback in parse_paint.
bool is_server(const pugi::xml_node& node) {
  const std::string_view name = local_name(node);
  return name == "linearGradient" || name == "radialGradient" || name == "pattern";
}

// A paint value, or none when it is not one (the property then keeps its inherited value).
std::optional<PaintValue> parse_paint(std::string_view text, const IdMap& ids) {
  text = trim(text);
  if (text == "none") {
    return PaintValue{};
  }
  // Both spellings are accepted; the actual colour is picked later, in resolve, from the style's
  // color.
  if (text == "currentColor" || text == "currentcolor") {
    return PaintValue{PaintValue::Kind::CurrentColor, {}};
  }
  // url(#id) with an optional quoted reference and an optional fallback after the closing
  // parenthesis, e.g. "url(#g) red".
  if (text.starts_with("url(")) {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    // The reference is the text between "url(" (four characters) and the first ')'.
    std::string_view ref = trim(text.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') &&
        ref.back() == ref.front()) {
      ref = ref.substr(1, ref.size() - 2);
    }
    // Only references into this document: "#id".
    if (ref.starts_with('#')) {
      const auto it = ids.find(ref.substr(1));
      if (it != ids.end() && is_server(it->second)) {
        return PaintValue{PaintValue::Kind::Server, {}};
      }
    }
    // A reference that names no gradient or pattern gives the fallback. With no fallback, or
    // another url(), the result is none. Otherwise the fallback is parsed as paint, and a failed
    // parse also gives none, not "no value": "url(#missing) red" is red and "url(#missing) bogus"
    // is none.
    const std::string_view fallback = trim(text.substr(close + 1));
    if (fallback.empty() || fallback.starts_with("url(")) {
      return PaintValue{};
    }
    return parse_paint(fallback, ids).value_or(PaintValue{});
  }
  if (const auto c = parse_color(text)) {
    return PaintValue{PaintValue::Kind::Color, *c};
  }
  return std::nullopt;
}

// A number, optionally a percentage, with nothing after it: "50%" gives 0.5, "1.5" is clamped to 1
// and "-2" to 0. NaN, trailing text or empty text gives no value.
std::optional<double> parse_opacity(std::string_view text) {
  Scanner s{trim(text)};
  auto v = s.number();
  if (!v) {
    return std::nullopt;
  }
  if (s.consume('%')) {
    *v /= 100.0;
  }
  if (!s.at_end() || std::isnan(*v)) {
    return std::nullopt;
  }
  return std::clamp(*v, 0.0, 1.0);
}

// Opacity multiplies the colour's own alpha: rgba(…, 0.5) with fill-opacity 0.5 gives 0.25. A
// paint server carries no colour, only the flag and the opacity.
std::optional<Paint> resolve(const PaintValue& v, double opacity, Rgb current) {
  switch (v.kind) {
  case PaintValue::Kind::None:
    return std::nullopt;
  case PaintValue::Kind::Color:
    return Paint{false, v.color.rgb, opacity * v.color.alpha};
  case PaintValue::Kind::CurrentColor:
    return Paint{false, current, opacity};
  case PaintValue::Kind::Server:
    return Paint{true, {}, opacity};
  }
  return std::nullopt;
}

} // namespace

bool is_valid_value(Property property, std::string_view text) {
  const std::string_view v = trim(text);
  if (v == "inherit") {
    return true;
  }
  switch (property) {
  case Property::Fill:
  case Property::Stroke: {
    // With an empty id map no url() resolves to a server, but the fallback branch still returns a
    // value, so any url(…) with a closing parenthesis is accepted here.
    static const IdMap kNoIds;
    return parse_paint(v, kNoIds).has_value();
  }
  case Property::FillOpacity:
  case Property::StrokeOpacity:
  case Property::Opacity:
    return parse_opacity(v).has_value();
  case Property::StrokeWidth:
  case Property::FontSize: {
    const auto len = parse_length(v);
    // A negative length is invalid for both; the sign is checked on the number before any unit
    // conversion.
    return len && len->value >= 0.0;
  }
  case Property::Color:
    return parse_color(v).has_value();
  // Any non-empty value is accepted; only "none" has an effect in child.
  case Property::Display:
    return !v.empty();
  }
  return false;
}

double Viewport::diagonal() const {
  // sqrt((w² + h²) / 2), which child passes with the font size when converting stroke-width; for
  // the default 100 by 100 viewport it is 100.
  return std::sqrt((width * width + height * height) / 2.0);
}

ComputedStyle ComputedStyle::child(const Specified& values, const IdMap& ids,
                                   const Viewport& vp) const {
  // Starting from a copy keeps every inherited property at the parent's value unless overridden
  // below.
  ComputedStyle out = *this;
  out.opacity = 1.0;
  out.displayed = true;

  // Font size comes first because stroke-width below converts with this element's font size.
  // Relative units here use the parent's font size, and a non-finite result keeps the inherited
  // size.
  if (const std::string_view v = values[Property::FontSize]; !v.empty()) {
    if (const auto len = parse_length(v); len && len->value >= 0.0) {
      const LengthContext ctx{font_size, font_size};
      const double size = to_user_units(*len, ctx);
      if (std::isfinite(size)) {
        out.font_size = size;
      }
    }
  }
  // An unparsable colour keeps the inherited one; currentColor in fill or stroke resolves to
  // whatever color ends up here.
  if (const std::string_view v = values[Property::Color]; !v.empty()) {
    if (const auto c = parse_color(v)) {
      out.color = c->rgb;
    }
  }
  if (const std::string_view v = values[Property::Fill]; !v.empty()) {
    if (const auto p = parse_paint(v, ids)) {
      out.fill = *p;
    }
  }
  if (const std::string_view v = values[Property::Stroke]; !v.empty()) {
    if (const auto p = parse_paint(v, ids)) {
      out.stroke = *p;
    }
  }
  // parse_opacity gives no value for empty text, so these need no emptiness check.
  if (const auto o = parse_opacity(values[Property::FillOpacity])) {
    out.fill_opacity = *o;
  }
  if (const auto o = parse_opacity(values[Property::StrokeOpacity])) {
    out.stroke_opacity = *o;
  }
  if (const auto o = parse_opacity(values[Property::Opacity])) {
    out.opacity = *o;
  }
  // Unlike font size, a non-finite width is stored as is; stroke_paint then drops the stroke.
  if (const std::string_view v = values[Property::StrokeWidth]; !v.empty()) {
    if (const auto len = parse_length(v); len && len->value >= 0.0) {
      out.stroke_width = to_user_units(*len, LengthContext{out.font_size, vp.diagonal()});
    }
  }
  if (trim(values[Property::Display]) == "none") {
    out.displayed = false;
  }
  return out;
}

std::optional<Paint> ComputedStyle::fill_paint() const {
  return resolve(fill, fill_opacity, color);
}

std::optional<Stroke> ComputedStyle::stroke_paint() const {
  // The negated comparison also rejects NaN, so no stroke for zero, negative, NaN or infinite
  // widths, nor for a paint of none.
  if (!(stroke_width > 0.0) || !std::isfinite(stroke_width)) {
    return std::nullopt;
  }
  const auto paint = resolve(stroke, stroke_opacity, color);
  if (!paint) {
    return std::nullopt;
  }
  return Stroke{*paint, stroke_width};
}

} // namespace plantora::importing
