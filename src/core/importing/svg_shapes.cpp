/*
 * Turns the basic SVG shape elements into path commands on a PathBuilder. shape_outline dispatches
 * on the element name and reads each geometric attribute through length_attr, which turns units
 * and percentages into user units; it then emits moves, lines, arcs and closes. Path data goes
 * straight to parse_path_data. is_shape names exactly the seven elements that shape_outline
 * handles. A shape with no visible size adds nothing, and polyline and polygon stop at the first
 * unreadable coordinate.
 */
#include "importing/svg_shapes.hpp"

#include "importing/svg_number.hpp"

#include <algorithm>
#include <optional>

namespace plantora::importing {

namespace {

enum class Axis { X, Y, Diagonal };

// A missing or unreadable attribute gives no value, so each caller picks its own default. A
// percentage is taken of the viewport width for X, of its height for Y, and of diagonal() for
// lengths tied to neither axis, such as a circle's r.
std::optional<double> length_attr(const pugi::xml_node& e, const char* name, Axis axis,
                                  const Viewport& vp, double font_size) {
  const pugi::xml_attribute a = e.attribute(name);
  if (!a) {
    return std::nullopt;
  }
  const auto len = parse_length(a.value());
  if (!len) {
    return std::nullopt;
  }
  const double base = axis == Axis::X ? vp.width : axis == Axis::Y ? vp.height : vp.diagonal();
  return to_user_units(*len, LengthContext{font_size, base});
}

// A radius pair where a missing or negative side takes the other's value.
void auto_radii(std::optional<double>& rx, std::optional<double>& ry) {
  // For example rx="-2" ry="3" ends as rx = ry = 3. When both are missing, both stay empty, which
  // callers read as no rounding or no ellipse.
  if (rx && *rx < 0.0) {
    rx.reset();
  }
  if (ry && *ry < 0.0) {
    ry.reset();
  }
  if (!rx) {
    rx = ry;
  }
  if (!ry) {
    ry = rx;
  }
}

// Four quarter arcs run from (cx+rx, cy) through the bottom, left and top points. Under SVG arc
// rules, a single arc that ends where it starts would draw nothing.
void ellipse(double cx, double cy, double rx, double ry, PathBuilder& out) {
  out.move_to({cx + rx, cy});
  out.arc_to(rx, ry, 0, false, true, {cx, cy + ry});
  out.arc_to(rx, ry, 0, false, true, {cx - rx, cy});
  out.arc_to(rx, ry, 0, false, true, {cx, cy - ry});
  out.arc_to(rx, ry, 0, false, true, {cx + rx, cy});
  out.close();
}

void points_outline(const pugi::xml_node& e, bool closed, PathBuilder& out) {
  Scanner s{e.attribute("points").value()};
  s.skip_spaces();
  bool first = true;
  int count = 0;
  // Stops early when the builder's budget runs out, keeping the points read so far.
  while (!s.at_end() && out.within_budget()) {
    const auto x = s.number();
    if (!x) {
      break;
    }
    s.skip_separator();
    const auto y = s.number();
    if (!y) {
      break; // an odd coordinate is dropped
    }
    s.skip_separator();
    // The first pair starts the subpath; each later pair draws a straight line to itself.
    if (first) {
      out.move_to({*x, *y});
      first = false;
    } else {
      out.line_to({*x, *y});
    }
    ++count;
  }
  if (count < 2) {
    return; // a lone move is dropped when the path is finished
  }
  if (closed) {
    out.close();
  }
}

} // namespace

bool is_shape(std::string_view name) {
  return name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
         name == "line" || name == "polyline" || name == "polygon";
}

void shape_outline(const pugi::xml_node& e, std::string_view name, const Viewport& vp,
                   double font_size, PathBuilder& out) {
  const auto len = [&](const char* attr, Axis axis) {
    return length_attr(e, attr, axis, vp, font_size);
  };
  if (name == "path") {
    parse_path_data(e.attribute("d").value(), out);
  } else if (name == "rect") {
    const double x = len("x", Axis::X).value_or(0.0);
    const double y = len("y", Axis::Y).value_or(0.0);
    const double w = len("width", Axis::X).value_or(0.0);
    const double h = len("height", Axis::Y).value_or(0.0);
    // The negated test is true for zero, negative and NaN sizes, so all of them draw nothing.
    if (!(w > 0.0) || !(h > 0.0)) {
      return;
    }
    auto rx = len("rx", Axis::X);
    auto ry = len("ry", Axis::Y);
    auto_radii(rx, ry);
    // Radii are clamped to half the side. For w=10, h=4 and only rx=3, auto_radii makes ry=3, then
    // rxc=3 and ryc=2.
    const double rxc = std::min(rx.value_or(0.0), w / 2.0);
    const double ryc = std::min(ry.value_or(0.0), h / 2.0);
    // If either clamped radius is zero, the corners are square and the rect is drawn as four
    // lines.
    if (rxc > 0.0 && ryc > 0.0) {
      // Starts just after the top-left corner and goes round the top, right, bottom and left
      // edges, with each corner a quarter arc.
      out.move_to({x + rxc, y});
      out.line_to({x + w - rxc, y});
      out.arc_to(rxc, ryc, 0, false, true, {x + w, y + ryc});
      out.line_to({x + w, y + h - ryc});
      out.arc_to(rxc, ryc, 0, false, true, {x + w - rxc, y + h});
      out.line_to({x + rxc, y + h});
      out.arc_to(rxc, ryc, 0, false, true, {x, y + h - ryc});
      out.line_to({x, y + ryc});
      out.arc_to(rxc, ryc, 0, false, true, {x + rxc, y});
      out.close();
    } else {
      out.move_to({x, y});
      out.line_to({x + w, y});
      out.line_to({x + w, y + h});
      out.line_to({x, y + h});
      out.close();
    }
  } else if (name == "circle") {
    const double r = len("r", Axis::Diagonal).value_or(0.0);
    if (r > 0.0) {
      ellipse(len("cx", Axis::X).value_or(0.0), len("cy", Axis::Y).value_or(0.0), r, r, out);
    }
  } else if (name == "ellipse") {
    auto rx = len("rx", Axis::X);
    auto ry = len("ry", Axis::Y);
    auto_radii(rx, ry);
    // Both radii must be positive after auto_radii; a single given radius serves for both axes.
    if (rx && ry && *rx > 0.0 && *ry > 0.0) {
      ellipse(len("cx", Axis::X).value_or(0.0), len("cy", Axis::Y).value_or(0.0), *rx, *ry, out);
    }
  } else if (name == "line") {
    // A line has no length check: missing coordinates default to 0, so even an empty line adds a
    // move and a line.
    out.move_to({len("x1", Axis::X).value_or(0.0), len("y1", Axis::Y).value_or(0.0)});
    out.line_to({len("x2", Axis::X).value_or(0.0), len("y2", Axis::Y).value_or(0.0)});
  } else if (name == "polyline" || name == "polygon") {
    points_outline(e, name == "polygon", out);
  }
}

} // namespace plantora::importing
