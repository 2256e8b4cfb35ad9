#pragma once
// Outlines of path, rect, circle, ellipse, line, polyline and polygon elements.

#include "importing/svg_computed_style.hpp"
#include "importing/svg_path_data.hpp"

#include <string_view>

#include <pugixml.hpp>

namespace plantora::importing {

bool is_shape(std::string_view name);

// Adds the element's outline to `out`; an element that draws nothing (a rect without a width, a
// circle of radius 0, ...) adds nothing.
void shape_outline(const pugi::xml_node& element, std::string_view name, const Viewport& vp,
                   double font_size, PathBuilder& out);

} // namespace plantora::importing
