#pragma once
// Our SVG reader for the import: resolves a document into groups and paths, with fill and stroke,
// and reports its size. Nothing outside the bytes is loaded and no DTD entity is expanded.

#include "importing/svg_types.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::importing {

// Bounds on what one document may produce; past them reading fails with "drawing too large".
struct SvgReadLimits {
  int max_depth = 256; // deeper nesting is not drawn
  // Elements in the file; elements walked and groups made, `<use>` copies included; selector
  // parts of the style sheets.
  std::size_t max_nodes = 1'000'000;
  std::size_t max_points = 10'000'000;
  // Steps of style matching and of reading elements again for `<use>` copies, per byte of the
  // file: at least 16 and at most 128 per node of the cap, whatever the file's size. A step takes
  // some 15 ns, so the most is about two seconds.
  std::size_t work_per_byte = 32;

  std::size_t work_budget(std::size_t file_bytes) const;
  // Memory of the XML tree, apart from the text: the cap's elements with six attributes each.
  std::size_t tree_bytes() const;
};

// Reads a document. Errors are the parser's descriptions ("drawing too large",
// "invalid document size", an XML error with its offset, ...), without a prefix.
std::expected<SvgDocument, std::string> read_svg(std::string_view bytes,
                                                 const SvgReadLimits& limits = {});
// The same, parsing in place: `text` is overwritten. Spares a copy of a large file.
std::expected<SvgDocument, std::string> read_svg_in_place(std::string& text,
                                                          const SvgReadLimits& limits = {});

// The size rule of the root element: `width` and `height` with units at 96 per inch; missing or in
// percent, the view box's size; with neither, 100. Lengths in em count 16 per em.
SvgSize svg_document_size(std::optional<std::string_view> width,
                          std::optional<std::string_view> height,
                          std::optional<std::string_view> view_box);

// The same rule on a whole document; fails on XML errors, a root other than `<svg>`, and a size
// that is not finite and positive ("invalid document size").
std::expected<SvgSize, std::string> svg_document_size(std::string_view bytes);

// The mapping of a view box onto a viewport of `width` × `height` under `preserveAspectRatio`.
struct ViewBox {
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};
std::optional<ViewBox> parse_view_box(std::string_view text);
Transform view_box_transform(const ViewBox& box, std::string_view preserve_aspect_ratio,
                             double width, double height);

} // namespace plantora::importing
