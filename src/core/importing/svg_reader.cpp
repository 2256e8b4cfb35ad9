/*
 * Reads an SVG document into a tree of groups and paths while bounding the work any input can
 * cause. read_svg_in_place parses the XML, checks the root size, then collects every id and style
 * sheet in one iterative pass before any element is styled. Walker then descends from the root:
 * each element is counted, charged against a shared work budget, checked against the depth limit
 * and the stack of elements being drawn, styled, and turned into a path or a group. Passing a
 * node, point, sheet or work limit fails the whole read with an error rather than returning part
 * of the drawing.
 */
#include "importing/svg_reader.hpp"

#include "importing/svg_computed_style.hpp"
#include "importing/svg_number.hpp"
#include "importing/svg_shapes.hpp"
#include "importing/svg_style.hpp"
#include "importing/svg_transform.hpp"
#include "importing/svg_xml.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <pugixml.hpp>

namespace plantora::importing {

namespace {

constexpr std::string_view kTooLarge = "drawing too large";
constexpr std::string_view kInvalidSize = "invalid document size";

// An absent attribute gives nullopt, while one present but empty gives an empty view.
std::optional<std::string_view> attr(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) {
    return std::nullopt;
  }
  return std::string_view(a.value());
}

// isfinite rules out NaN and infinities; zero and negative sizes fail the comparisons.
bool valid_size(const SvgSize& s) {
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0.0 && s.height > 0.0;
}

SvgSize root_size(const pugi::xml_node& root) {
  return svg_document_size(attr(root, "width"), attr(root, "height"), attr(root, "viewBox"));
}

// When a * b would pass the maximum, the maximum is returned instead of a wrapped value; b == 0
// gives 0 without dividing.
std::size_t saturating_product(std::size_t a, std::size_t b) {
  return b != 0 && a > std::numeric_limits<std::size_t>::max() / b
             ? std::numeric_limits<std::size_t>::max()
             : a * b;
}

// Attribute text read again for a `<use>` copy: parsing costs about a step per few bytes.
constexpr std::size_t kParsedBytesPerStep = 4;

// Holds the per-read node and point counts, the over flag and the stack of elements being drawn;
// none of these reset, so one Walker serves one document.
class Walker {
public:
  Walker(const SvgReadLimits& limits, const StyleSheet& sheet, const IdMap& ids,
         MatchContext& context)
      : limits_(limits), sheet_(sheet), ids_(ids), context_(context) {}

  // over_ covers the node and point caps, the budget covers work; either ends the walk.
  bool over() const { return over_ || context_.budget.over(); }

  void children(const pugi::xml_node& parent, const ComputedStyle& style, const Viewport& vp,
                int depth, SvgGroup& out) {
    // Sized once: growing vectors of large nodes is most of the cost of big drawings. No more
    // than the nodes still allowed, since each child counts before it is drawn.
    std::size_t count = 0;
    // The counting stops at nodes_left, so a huge parent never reserves more than the remaining
    // node cap.
    for (pugi::xml_node c = parent.first_child(); c && count < nodes_left(); c = c.next_sibling()) {
      count += c.type() == pugi::node_element ? 1 : 0;
    }
    out.children.reserve(out.children.size() + count);
    for (pugi::xml_node c = parent.first_child(); c && !over(); c = c.next_sibling()) {
      if (c.type() == pugi::node_element) {
        element(c, style, vp, depth, out, nullptr);
      }
    }
  }

  // The size a `<use>` gives the `<svg>` or `<symbol>` it refers to.
  struct UseSize {
    std::optional<double> width;
    std::optional<double> height;
  };

  void element(const pugi::xml_node& e, const ComputedStyle& parent, const Viewport& vp, int depth,
               SvgGroup& out, const UseSize* use_size) {
    // Counted before any work: `<use>` can bring the same empty, hidden or unknown element back
    // many times, and each copy costs its work even when it draws nothing.
    if (!count_node() || depth > limits_.max_depth || on_stack(e) || !pay_for_reading(e)) {
      return;
    }
    const std::string_view name = local_name(e);
    // A `<symbol>` draws only when reached through `<use>`, the one case where use_size is set.
    const bool container = name == "g" || name == "a" || name == "svg" || name == "switch" ||
                           name == "use" || (name == "symbol" && use_size);
    if (!container && !is_shape(name)) {
      return;
    }
    const ComputedStyle style = parent.child(specified_values(e, sheet_, context_), ids_, vp);
    // over() is checked again because styling received the context that holds the budget.
    if (over() || !style.displayed) {
      return;
    }
    Transform own;
    if (const auto t = attr(e, "transform")) {
      // An unparsable transform counts as identity; a zero determinant returns before the element
      // is pushed.
      own = parse_transform(*t).value_or(Transform{});
      const double det = own.a * own.d - own.b * own.c;
      if (det == 0.0) {
        return; // a flattened element draws nothing
      }
    }

    // Pushed for the element's whole subtree and popped at the end, so on_stack sees exactly the
    // chain of elements being drawn.
    stack_.push_back(e.internal_object());
    if (is_shape(name)) {
      shape(e, name, style, vp, own, out);
    } else {
      SvgGroup group;
      group.transform = own;
      group.opacity = style.opacity;
      {
        if (name == "svg" || name == "symbol") {
          viewport(e, style, vp, depth, group, use_size);
        } else if (name == "use") {
          group.children.reserve(1);
          use(e, style, vp, depth, group);
        } else if (name == "switch") {
          for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
              continue;
            }
            // Only the first child that can draw is walked; children before it are counted as
            // nodes but drawn not at all.
            if (is_shape(local_name(c)) || local_name(c) == "g" || local_name(c) == "svg" ||
                local_name(c) == "use" || local_name(c) == "a") {
              element(c, style, vp, depth + 1, group, nullptr);
              break;
            }
            if (!count_node()) {
              break; // the skipped ones are walked too
            }
          }
        } else {
          children(e, style, vp, depth + 1, group);
        }
        // Example: with 100 slots reserved, 30 filled are shrunk to fit and 60 filled are kept.
        if (group.children.size() < group.children.capacity() / 2) {
          group.children.shrink_to_fit(); // most children drew nothing
        }
        // The group is added even when empty, as when a viewport has no positive size.
        out.children.push_back(SvgNode{std::move(group)});
      }
    }
    stack_.pop_back();
  }

private:
  bool on_stack(const pugi::xml_node& e) const {
    return std::ranges::find(stack_, e.internal_object()) != stack_.end();
  }

  // Each visit reads the element's attributes again; `<use>` copies multiply that by their number.
  bool pay_for_reading(const pugi::xml_node& e) {
    // Example: three attributes holding 40 bytes cost 1 + 3 + 10 = 14 steps.
    std::size_t attributes = 0;
    std::size_t bytes = 0;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
      ++attributes;
      bytes += std::strlen(a.value());
    }
    return context_.budget.spend(1 + attributes + bytes / kParsedBytesPerStep);
  }

  std::size_t nodes_left() const {
    return nodes_ < limits_.max_nodes ? limits_.max_nodes - nodes_ : 0;
  }

  bool count_node() {
    // The count rises before the comparison, so exactly max_nodes nodes fit and the next one sets
    // over_ for good.
    if (over_ || ++nodes_ > limits_.max_nodes) {
      over_ = true;
      return false;
    }
    return true;
  }

  void shape(const pugi::xml_node& e, std::string_view name, const ComputedStyle& style,
             const Viewport& vp, const Transform& own, SvgGroup& out) {
    PathBuilder& builder = scratch_;
    // The builder gets what is left of the point cap, so points_ never passes max_points.
    builder.reset(limits_.max_points - points_);
    shape_outline(e, name, vp, style.font_size, builder);
    // A path cut short fails the whole read instead of drawing part of a shape.
    if (!builder.within_budget()) {
      over_ = true;
      return;
    }
    PathData data = builder.finish();
    if (data.empty()) {
      return;
    }
    points_ += data.points.size();
    SvgPath path{std::move(data), style.fill_paint(), style.stroke_paint()};
    // With an identity transform the path is added directly and costs no extra node.
    if (own == Transform{}) {
      out.children.push_back(SvgNode{std::move(path)});
      return;
    }
    // Paths carry no transform of their own: wrap the path in a group that does.
    if (count_node()) {
      SvgGroup group;
      group.transform = own;
      group.children.push_back(SvgNode{std::move(path)});
      out.children.push_back(SvgNode{std::move(group)});
    }
  }

  // A nested `<svg>`, or a `<symbol>` or `<svg>` instanced by `<use>`: a new viewport.
  void viewport(const pugi::xml_node& e, const ComputedStyle& style, const Viewport& vp, int depth,
                SvgGroup& group, const UseSize* use_size) {
    // Percentages resolve against the parent viewport: x and width against its width, y and height
    // against its height.
    const LengthContext cx{style.font_size, vp.width};
    const LengthContext cy{style.font_size, vp.height};
    const auto length = [&](const char* name, const LengthContext& ctx, double fallback) {
      const auto text = attr(e, name);
      const auto len = text ? parse_length(*text) : std::nullopt;
      return len ? to_user_units(*len, ctx) : fallback;
    };
    // A missing or unparsable width or height falls back to the parent viewport's, and a size from
    // `<use>` overrides either.
    double width = length("width", cx, vp.width);
    double height = length("height", cy, vp.height);
    if (use_size && use_size->width) {
      width = *use_size->width;
    }
    if (use_size && use_size->height) {
      height = *use_size->height;
    }
    // Written as negations so that NaN also returns here, leaving the group empty.
    if (!(width > 0.0) || !(height > 0.0)) {
      return;
    }
    Transform place;
    // Only `<svg>` reads x and y here; a `<symbol>` gets its offset from the `<use>` translation.
    if (local_name(e) == "svg") {
      place = Transform::translate(length("x", cx, 0.0), length("y", cy, 0.0));
    }
    Viewport inner{width, height};
    // With a viewBox its mapping is applied inside the placement, and children measure percentages
    // against the viewBox instead of width and height.
    if (const auto box = parse_view_box(attr(e, "viewBox").value_or(""))) {
      place = place *
              view_box_transform(*box, attr(e, "preserveAspectRatio").value_or(""), width, height);
      inner = Viewport{box->width, box->height};
    }
    group.transform = group.transform * place;
    children(e, style, inner, depth + 1, group);
  }

  void use(const pugi::xml_node& e, const ComputedStyle& style, const Viewport& vp, int depth,
           SvgGroup& group) {
    // href wins over xlink:href when both are present; spaces around it are trimmed.
    std::string_view href = attr(e, "href").value_or(attr(e, "xlink:href").value_or(""));
    href = trim(href);
    if (!href.starts_with('#')) {
      return; // nothing outside the document is loaded
    }
    const auto it = ids_.find(href.substr(1));
    if (it == ids_.end()) {
      return;
    }
    const LengthContext cx{style.font_size, vp.width};
    const LengthContext cy{style.font_size, vp.height};
    const auto length = [&](const char* name, const LengthContext& ctx) -> std::optional<double> {
      const auto text = attr(e, name);
      const auto len = text ? parse_length(*text) : std::nullopt;
      return len ? std::optional(to_user_units(*len, ctx)) : std::nullopt;
    };
    // x and y become a translation of the `<use>` group; width and height go down as UseSize,
    // which only a referenced `<svg>` or `<symbol>` reads.
    group.transform = group.transform * Transform::translate(length("x", cx).value_or(0.0),
                                                             length("y", cy).value_or(0.0));
    const UseSize size{length("width", cx), length("height", cy)};
    // The target is drawn with the `<use>` element's style as parent and one level deeper, so
    // chains of `<use>` count against the depth limit.
    element(it->second, style, vp, depth + 1, group, &size);
  }

  const SvgReadLimits& limits_;
  const StyleSheet& sheet_;
  const IdMap& ids_;
  MatchContext& context_;
  // Elements being drawn, identified by pugixml's internal node address.
  std::vector<const void*> stack_;
  // Reused for every shape so its vectors' capacity carries over; reset sets the real budget.
  PathBuilder scratch_{0};
  std::size_t nodes_ = 0;
  std::size_t points_ = 0;
  bool over_ = false;
};

// Ids and style sheets of the whole document; false when it holds more elements than the cap or
// its sheets more selectors.
bool collect(const pugi::xml_node& root, std::size_t max_nodes, IdMap& ids, StyleSheet& sheet) {
  std::size_t elements = 0;
  // Iterative, so that no nesting depth can exhaust the stack.
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element) {
      if (++elements > max_nodes) {
        return false;
      }
      if (const pugi::xml_attribute id = n.attribute("id")) {
        ids.emplace(id.value(), n); // the first element with an id wins
      }
      if (local_name(n) == "style") {
        const std::string_view type = trim(n.attribute("type").value());
        // Only sheets with no type or type text/css are read; each text or CDATA child is added to
        // the sheet.
        if (type.empty() || type == "text/css") {
          for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) {
            if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) {
              sheet.add(t.value());
            }
          }
        }
        if (sheet.too_large()) {
          return false;
        }
      }
    }
    // Pre-order walk: descend to the first child if any; otherwise climb until a node below root
    // has a next sibling, and stop on reaching root.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) {
      n = n.parent();
    }
    if (!n || n == root) {
      break;
    }
    n = n.next_sibling();
  }
  return true;
}

} // namespace

// Work follows file size but stays between 16 and 128 steps per allowed node; e.g. max_nodes 1000,
// work_per_byte 8 and a 5000-byte file give 40000, inside [16000, 128000]. std::max keeps clamp's
// bounds ordered.
std::size_t SvgReadLimits::work_budget(std::size_t file_bytes) const {
  const std::size_t least = saturating_product(max_nodes, 16);
  const std::size_t most = saturating_product(max_nodes, 128);
  return std::clamp(saturating_product(file_bytes, work_per_byte), least, std::max(least, most));
}

std::size_t SvgReadLimits::tree_bytes() const {
  return saturating_product(max_nodes, 320);
}

std::expected<SvgDocument, std::string> read_svg(std::string_view bytes,
                                                 const SvgReadLimits& limits) {
  // read_svg_in_place takes a non-const string, so the caller's bytes are copied into one.
  std::string text(bytes);
  return read_svg_in_place(text, limits);
}

std::expected<SvgDocument, std::string> read_svg_in_place(std::string& text,
                                                          const SvgReadLimits& limits) {
  // The work budget is based on the input's length, taken before parsing.
  const std::size_t file_bytes = text.size();
  pugi::xml_document doc;
  const auto parsed = parse_svg_xml(text, doc, limits.tree_bytes());
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  const pugi::xml_node root = *parsed;
  SvgDocument out;
  out.size = root_size(root);
  if (!valid_size(out.size)) {
    return std::unexpected(std::string(kInvalidSize));
  }

  // Ids and sheets must be complete before any element is styled or referenced, since both can
  // appear later in the file than the elements that use them.
  IdMap ids;
  StyleSheet sheet(limits.max_nodes);
  if (!collect(root, limits.max_nodes, ids, sheet)) {
    return std::unexpected(std::string(kTooLarge));
  }
  sheet.finish();

  // One budget shared by root styling, the Walker and style matching through the context.
  WorkBudget budget(limits.work_budget(file_bytes));
  MatchContext context{budget, {}};
  Viewport vp{out.size.width, out.size.height};
  if (const auto box = parse_view_box(attr(root, "viewBox").value_or(""))) {
    out.root.transform = view_box_transform(*box, attr(root, "preserveAspectRatio").value_or(""),
                                            out.size.width, out.size.height);
    vp = Viewport{box->width, box->height};
  }
  const ComputedStyle style =
      ComputedStyle{}.child(specified_values(root, sheet, context), ids, vp);
  out.root.opacity = style.opacity;
  // Styling the root alone can already exhaust the budget.
  if (budget.over()) {
    return std::unexpected(std::string(kTooLarge));
  }
  // A hidden root yields a valid document with its size and no content.
  if (!style.displayed) {
    return out;
  }
  Walker walker(limits, sheet, ids, context);
  // The root itself is not counted as a node; its children start at depth 1.
  walker.children(root, style, vp, 1, out.root);
  if (walker.over()) {
    return std::unexpected(std::string(kTooLarge));
  }
  return out;
}

std::expected<SvgSize, std::string> svg_document_size(std::string_view bytes) {
  std::string text(bytes);
  pugi::xml_document doc;
  // Only the root size is read; the default limits bound the parse.
  const auto root = parse_svg_xml(text, doc, SvgReadLimits{}.tree_bytes());
  if (!root) {
    return std::unexpected(root.error());
  }
  const SvgSize size = root_size(*root);
  if (!valid_size(size)) {
    return std::unexpected(std::string(kInvalidSize));
  }
  return size;
}

} // namespace plantora::importing
