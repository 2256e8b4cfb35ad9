#pragma once
// The XML tree of an SVG document as pugixml builds it, within a bound on the tree's memory: a file
// of countless tiny elements is refused while pugixml reads it, not after its whole tree is built.

#include <cstddef>
#include <expected>
#include <string>

#include <pugixml.hpp>

namespace plantora::importing {

// Parses `text` in place, so it must outlive `doc`. The root element must be `<svg>`. Errors:
// pugixml's description with its offset, "the root element is not svg", "drawing too large" when
// the tree needs more than `max_tree_bytes`, "out of memory".
std::expected<pugi::xml_node, std::string> parse_svg_xml(std::string& text, pugi::xml_document& doc,
                                                         std::size_t max_tree_bytes);

} // namespace plantora::importing
