#pragma once
// Style sheets and declarations: which value of each property an element specifies, by the cascade
// of presentation attributes, `<style>` rules and the `style` attribute.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The element's local name: "rect" for both "rect" and "svg:rect"; empty for other prefixes.
std::string_view local_name(const pugi::xml_node& node);

class StyleSheet {
public:
  // Adds the rules of one sheet; at-rules, rules with selectors not understood and rules that
  // declare nothing we read are skipped. Call finish() after the last sheet.
  void add(std::string_view css);
  // Puts the rules in cascade order and indexes them; once, however many sheets were added.
  void finish();
  bool empty() const { return rules_.empty(); }

  struct Compound {
    std::string type; // empty: any
    std::string id;
    std::vector<std::string> classes;
  };
  struct Rule {
    std::vector<Compound> selector; // descendant chain, the subject last
    int specificity = 0;
    std::vector<std::pair<Property, std::string>> normal;
    std::vector<std::pair<Property, std::string>> important;
  };
  const std::vector<Rule>& rules() const { return rules_; } // by specificity, then order

  // Positions in rules(), ascending, of the rules whose subject can match `element` by its id,
  // classes and name: every rule that matches is among them.
  void candidates(const pugi::xml_node& element, std::vector<std::uint32_t>& out) const;

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index = std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

  std::vector<Rule> rules_;
  // Each rule sits under one key of its subject compound: the id, else the first class, else
  // the element name; with none of them, it can match anything.
  Index by_id_;
  Index by_class_;
  Index by_type_;
  std::vector<std::uint32_t> universal_;
};

// Whether the rule's whole selector matches `element`.
bool selector_matches(const StyleSheet::Rule& rule, const pugi::xml_node& element);

// The winning value of each property for one element (empty when not specified).
struct Specified {
  std::array<std::string_view, kPropertyCount> values{};
  std::string_view operator[](Property p) const { return values[static_cast<std::size_t>(p)]; }
};

// Views point into the document or the sheet, which must outlive the result. The sheet is
// finished.
Specified specified_values(const pugi::xml_node& element, const StyleSheet& sheet);

// The same cascade trying every rule of the sheet; the reference for the indexed one.
Specified specified_values_trying_every_rule(const pugi::xml_node& element,
                                             const StyleSheet& sheet);

} // namespace plantora::importing
