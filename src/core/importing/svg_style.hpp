#pragma once
// Style sheets and declarations: which value of each property an element specifies, by the cascade
// of presentation attributes, `<style>` rules and the `style` attribute.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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
  // Adds the rules of one sheet; at-rules and rules with selectors not understood are skipped.
  void add(std::string_view css);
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

private:
  std::vector<Rule> rules_;
};

// The winning value of each property for one element (empty when not specified).
struct Specified {
  std::array<std::string_view, kPropertyCount> values{};
  std::string_view operator[](Property p) const { return values[static_cast<std::size_t>(p)]; }
};

// Views point into the document or the sheet, which must outlive the result.
Specified specified_values(const pugi::xml_node& element, const StyleSheet& sheet);

} // namespace plantora::importing
