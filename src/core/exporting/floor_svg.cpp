/*
 * Writes a floor as SVG text: an XML header, an svg root sized to the floor's view box, a dark
 * full-size background rectangle, then each visible element of each visible layer. append_element
 * picks the SVG tag from the kind of the element's shape, and the small helpers append ids,
 * numbers, colours, rotation and paint to one growing string. write_svg serves both entry points:
 * floor_to_svg keeps the whole text, while write_floor_svg hands it to a sink in pieces.
 */
#include "exporting/floor_svg.hpp"

#include "util/utf8.hpp"
#include "json/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace plantora::exporting {

namespace {

using drawing::Color;
using drawing::Element;

void number(std::string& out, float v) {
  json::append_shortest_no_exponent(out, v);
}

// U+FFFE and U+FFFF, which XML does not allow either.
bool is_ffff_or_fffe(std::string_view s, std::size_t i) {
  char32_t cp;
  std::size_t len;
  return util::decode_utf8_at(s, i, cp, len) && (cp == 0xFFFE || cp == 0xFFFF);
}

// Attribute text. Characters XML 1.0 does not allow at all become U+FFFD, so the picture stays
// well-formed whatever an id was typed or read as.
void append_attribute_text(std::string& out, std::string_view s) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  // `run` marks the first byte not yet copied. Bytes that need no change are copied in stretches,
  // only when a replacement is due and once more for the tail after the loop.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::string_view with;
    std::size_t skip = 1;
    if (c == '&') {
      with = "&amp;";
    } else if (c == '<') {
      with = "&lt;";
    } else if (c == '"') {
      with = "&quot;";
    } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      with = replacement;
    } else if (c == 0xEF && is_ffff_or_fffe(s, i)) {
      with = replacement;
      skip = 3;
    } else {
      continue;
    }
    out.append(s.substr(run, i - run));
    out.append(with);
    // Moves `i` to the last byte replaced, so the loop's increment lands on the next byte and
    // `run` starts there.
    i += skip - 1;
    run = i + 1;
  }
  out.append(s.substr(run));
}

void append_colour(std::string& out, const std::optional<Color>& colour) {
  if (!colour) {
    out += "none";
    return;
  }
  constexpr char hex[] = "0123456789abcdef";
  const auto byte = [&](std::uint8_t v) {
    out += hex[v >> 4];
    out += hex[v & 15];
  };
  // Six hex digits, plus two for alpha only when alpha is below 255. For example r=255, g=128, b=0
  // gives #ff8000, and the same colour with alpha 128 gives #ff800080.
  out += '#';
  byte(colour->r);
  byte(colour->g);
  byte(colour->b);
  if (colour->a < 255)
    byte(colour->a);
}

void append_transform(std::string& out, const Element& e) {
  // Rotations within 0.001 of zero are left out. A NaN rotation is also left out, because the
  // comparison is false for it.
  if (!(std::fabs(e.rotation) > 0.001f))
    return;
  // Radians to degrees for SVG's rotate(), about the shape's centre: 1.5708 gives 90.00 with two
  // decimals.
  const float degrees = e.rotation * 57.29578f;
  const drawing::Point2 c = e.shape.center();
  const float cx = c.x;
  const float cy = c.y;
  out += " transform=\"rotate(";
  out += json::fixed_decimals(degrees, 2);
  out += ' ';
  out += json::fixed_decimals(cx, 2);
  out += ' ';
  out += json::fixed_decimals(cy, 2);
  out += ")\"";
}

// Writes the paint attributes and also closes the element, so it must be the last call for each
// element. Lines pass with_fill false and get no fill attribute.
void append_paint(std::string& out, const Element& e, bool with_fill) {
  if (with_fill) {
    out += " fill=\"";
    append_colour(out, e.style.fill);
    out += '"';
  }
  out += " stroke=\"";
  append_colour(out, e.style.stroke);
  out += "\" stroke-width=\"";
  number(out, e.style.stroke_width);
  out += "\"/>\n";
}

void open_element(std::string& out, std::string_view tag, const Element& e) {
  out += "  <";
  out += tag;
  out += " id=\"";
  append_attribute_text(out, e.id);
  out += '"';
}

void attribute(std::string& out, std::string_view name, float v) {
  out += ' ';
  out += name;
  out += "=\"";
  number(out, v);
  out += '"';
}

void append_point(std::string& out, drawing::Point2 p) {
  number(out, p.x);
  out += ' ';
  number(out, p.y);
}

void append_segments(std::string& out, const std::vector<drawing::PathSegment>& segments) {
  // Each piece ends with a space; the last one is taken off again.
  const std::size_t start = out.size();
  for (const auto& seg : segments) {
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, drawing::MoveTo>) {
            out += "M ";
            append_point(out, s.point);
          } else if constexpr (std::is_same_v<T, drawing::LineTo>) {
            out += "L ";
            append_point(out, s.point);
          } else if constexpr (std::is_same_v<T, drawing::QuadTo>) {
            out += "Q ";
            append_point(out, s.control);
            out += ' ';
            append_point(out, s.end);
          } else if constexpr (std::is_same_v<T, drawing::CubicTo>) {
            out += "C ";
            append_point(out, s.control1);
            out += ' ';
            append_point(out, s.control2);
            out += ' ';
            append_point(out, s.end);
          } else {
            out += 'Z';
          }
          out += ' ';
        },
        seg);
  }
  // The guard keeps an empty segment list from removing a character written before this call.
  if (out.size() > start)
    out.pop_back();
}

void append_element(std::string& out, const Element& e) {
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        // Rectangles, polygons and lines map to their own SVG elements; every other shape kind is
        // drawn as a path from its segments.
        if constexpr (std::is_same_v<T, drawing::Rect>) {
          open_element(out, "rect", e);
          attribute(out, "x", s.x);
          attribute(out, "y", s.y);
          attribute(out, "width", s.width);
          attribute(out, "height", s.height);
          append_transform(out, e);
          append_paint(out, e, true);
        } else if constexpr (std::is_same_v<T, drawing::Polygon>) {
          if (s.points.empty())
            return;
          open_element(out, "polygon", e);
          out += " points=\"";
          // Points are written as x,y pairs separated by spaces; (0,0) and (10,5.5) give 0,0
          // 10,5.5.
          for (std::size_t i = 0; i < s.points.size(); ++i) {
            if (i > 0)
              out += ' ';
            number(out, s.points[i].x);
            out += ',';
            number(out, s.points[i].y);
          }
          out += '"';
          append_transform(out, e);
          append_paint(out, e, true);
        } else if constexpr (std::is_same_v<T, drawing::Line>) {
          open_element(out, "line", e);
          attribute(out, "x1", s.start.x);
          attribute(out, "y1", s.start.y);
          attribute(out, "x2", s.end.x);
          attribute(out, "y2", s.end.y);
          append_transform(out, e);
          append_paint(out, e, false);
        } else {
          if (s.segments.empty())
            return;
          open_element(out, "path", e);
          out += " d=\"";
          append_segments(out, s.segments);
          out += '"';
          append_transform(out, e);
          append_paint(out, e, true);
        }
      },
      e.shape.kind);
}

} // namespace

namespace {

// With a sink, the text so far goes out between elements; false once the sink wants no more.
bool write_svg(std::string& out, const document::Floor& floor, const util::TextSink* sink) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  number(out, floor.viewbox_width);
  out += ' ';
  number(out, floor.viewbox_height);
  out += "\">\n";
  out += "  <rect x=\"0\" y=\"0\" width=\"";
  number(out, floor.viewbox_width);
  out += "\" height=\"";
  number(out, floor.viewbox_height);
  out += "\" fill=\"#0a0a14\"/>\n";
  // Draw order follows the layer list, then element order within each layer. An element whose
  // layer is hidden or not listed is not drawn.
  for (const drawing::Layer& layer : floor.layers) {
    if (!layer.visible)
      continue;
    for (const Element& e : floor.elements) {
      if (e.layer_id != layer.id || !e.visible)
        continue;
      append_element(out, e);
      // The check runs only after a whole element, so each piece ends between elements and may run
      // a little past text_piece_bytes.
      if (sink && out.size() >= util::text_piece_bytes) {
        if (!(*sink)(out))
          return false;
        out.clear();
      }
    }
  }
  out += "</svg>\n";
  return true;
}

} // namespace

std::string floor_to_svg(const document::Floor& floor) {
  std::string out;
  out.reserve(256 + floor.elements.size() * 160);
  write_svg(out, floor, nullptr);
  return out;
}

bool write_floor_svg(const document::Floor& floor, const util::TextSink& sink) {
  std::string out;
  out.reserve(util::text_piece_bytes + 4096);
  // The last piece, with the closing tag, is sent only when no earlier piece was refused. The
  // result is false if the sink refuses any piece.
  return write_svg(out, floor, &sink) && sink(out);
}

} // namespace plantora::exporting
