/*
 * Works out an SVG document's size in user units and the transform that maps its viewBox onto a
 * viewport. parse_view_box reads four numbers and rejects a non-positive width or height.
 * svg_document_size falls back to the viewBox side, then to 100, for each side that is missing,
 * invalid or a percentage. view_box_transform scales and aligns the box according to
 * preserveAspectRatio.
 */
#include "importing/svg_number.hpp"
#include "importing/svg_reader.hpp"

#include <algorithm>
#include <cmath>

namespace plantora::importing {

std::optional<ViewBox> parse_view_box(std::string_view text) {
  Scanner s{text};
  double v[4];
  s.skip_spaces();
  for (double& x : v) {
    const auto n = s.number();
    if (!n) {
      return std::nullopt;
    }
    x = *n;
    s.skip_separator();
  }
  // Negated comparisons so that a NaN width or height is refused too.
  if (!s.at_end() || !(v[2] > 0.0) || !(v[3] > 0.0)) {
    return std::nullopt;
  }
  return ViewBox{v[0], v[1], v[2], v[3]};
}

Transform view_box_transform(const ViewBox& box, std::string_view par, double width,
                             double height) {
  Scanner s{par};
  s.skip_spaces();
  std::string_view align = "xMidYMid";
  bool slice = false;
  const auto word = [&]() {
    s.skip_spaces();
    const std::size_t start = s.pos;
    while (!s.at_end() && !is_svg_space(s.peek())) {
      ++s.pos;
    }
    return s.text.substr(start, s.pos - start);
  };
  // An optional leading "defer" is skipped; an empty attribute keeps xMidYMid with meet.
  std::string_view first = word();
  if (first == "defer") {
    first = word();
  }
  if (!first.empty()) {
    align = first;
    slice = word() == "slice";
  }
  const double sx = width / box.width;
  const double sy = height / box.height;
  if (align == "none") {
    // With "none" each axis is scaled on its own and no alignment applies.
    return Transform{sx, 0, 0, sy, -box.x * sx, -box.y * sy};
  }
  // meet takes the smaller scale so the whole box fits, slice the larger so it covers. For a box
  // of 100 by 50 into 200 by 200: sx 2, sy 4, meet gives scale 2, free_y 100, and xMidYMid shifts
  // y by 50.
  const double sc = slice ? std::max(sx, sy) : std::min(sx, sy);
  double tx = -box.x * sc;
  double ty = -box.y * sc;
  const double free_x = width - box.width * sc;
  const double free_y = height - box.height * sc;
  // An alignment that is not eight characters is centred on both axes; an unknown half of an
  // eight-character one aligns at the minimum edge.
  if (align.size() == 8) {
    const std::string_view ax = align.substr(0, 4);
    const std::string_view ay = align.substr(4);
    tx += ax == "xMid" ? free_x / 2.0 : ax == "xMax" ? free_x : 0.0;
    ty += ay == "YMid" ? free_y / 2.0 : ay == "YMax" ? free_y : 0.0;
  } else {
    tx += free_x / 2.0;
    ty += free_y / 2.0;
  }
  return Transform{sc, 0, 0, sc, tx, ty};
}

SvgSize svg_document_size(std::optional<std::string_view> width,
                          std::optional<std::string_view> height,
                          std::optional<std::string_view> view_box) {
  const std::optional<ViewBox> box = view_box ? parse_view_box(*view_box) : std::nullopt;
  // A percentage or unparsable side uses the viewBox side, or 100 when there is no valid viewBox.
  const auto side = [&](std::optional<std::string_view> text, double box_side) {
    const std::optional<Length> len = text ? parse_length(*text) : std::nullopt;
    if (len && len->unit != LengthUnit::Percent) {
      return to_user_units(*len, LengthContext{});
    }
    return box ? box_side : 100.0;
  };
  return {side(width, box ? box->width : 0.0), side(height, box ? box->height : 0.0)};
}

} // namespace plantora::importing
