#pragma once
// Style sheets and declarations: which value of each property an element specifies, by the cascade
// of presentation attributes, `<style>` rules and the `style` attribute.

#include "importing/svg_selector.hpp"
#include "importing/svg_work_budget.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace plantora::importing {

enum class Property {
  Fill,
  Stroke,
  FillOpacity,
  StrokeOpacity,
  StrokeWidth,
  Opacity,
  Color,
  Display,
  FontSize,
};
constexpr std::size_t kPropertyCount = 9;

struct Declaration {
  Property property;
  std::string_view value;
  bool important = false;
};

// "name: value; ..." with comments; unknown properties are left out. Views point into `text`.
std::vector<Declaration> parse_declarations(std::string_view text);

class StyleSheet {
public:
  // `max_parts` bounds the compounds and simple selectors of all sheets together.
  explicit StyleSheet(std::size_t max_parts = std::numeric_limits<std::size_t>::max())
      : max_parts_(max_parts) {}

  // Adds the rules of one sheet; at-rules, rules with a selector not understood and rules that
  // declare nothing we read are skipped. Call finish() after the last sheet.
  void add(std::string_view css);
  // Puts the rules in cascade order and indexes them; once, however many sheets were added.
  void finish();
  bool empty() const { return rules_.empty(); }
  // More selectors than `max_parts` allows: the drawing is too large.
  bool too_large() const { return parts_ > max_parts_; }

  // The declarations of one rule, shared by all its selectors; the last valid one of each
  // property and importance alone, since it is the one that wins.
  struct Block {
    std::vector<std::pair<Property, std::string>> normal;
    std::vector<std::pair<Property, std::string>> important;
  };
  struct Rule {
    ComplexSelector selector;
    std::uint32_t block = 0;
  };
  const std::vector<Rule>& rules() const { return rules_; } // by specificity, then order
  const Block& block_of(const Rule& rule) const { return blocks_[rule.block]; }

  // Positions in rules(), ascending, of the rules whose subject can match `element` by its id,
  // classes and name: every rule that matches is among them.
  void candidates(const pugi::xml_node& element, std::vector<std::uint32_t>& out,
                  WorkBudget& budget) const;

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index = std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

  std::vector<Rule> rules_;
  std::vector<Block> blocks_;
  std::size_t parts_ = 0;
  std::size_t max_parts_;
  // Each rule sits under one key of its subject compound: the id, else the first class, else
  // the element name; with none of them, it can match anything.
  Index by_id_;
  Index by_class_;
  Index by_type_;
  std::vector<std::uint32_t> universal_;
};

// The winning value of each property for one element (empty when not specified).
struct Specified {
  std::array<std::string_view, kPropertyCount> values{};
  std::string_view operator[](Property p) const { return values[static_cast<std::size_t>(p)]; }
};

// Views point into the document or the sheet, which must outlive the result. The sheet is
// finished. The work is paid from the context's budget; once it is spent the result is
// incomplete, and the caller gives up.
Specified specified_values(const pugi::xml_node& element, const StyleSheet& sheet,
                           MatchContext& context);

// The same cascade trying every rule of the sheet; the reference for the indexed one.
Specified specified_values_trying_every_rule(const pugi::xml_node& element, const StyleSheet& sheet,
                                             MatchContext& context);

} // namespace plantora::importing
