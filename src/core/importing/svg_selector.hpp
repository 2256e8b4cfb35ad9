#pragma once
// CSS selectors as style sheets of SVG drawings write them, and their matching against the
// document tree: type, universal, id, class and attribute selectors, the four combinators, the
// structural pseudo-classes, :not(), :lang(), :link, :visited and :scope.

#include "importing/svg_number.hpp"
#include "importing/svg_work_budget.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <pugixml.hpp>

namespace plantora::importing {

struct AttributeSelector {
  enum class Match : std::uint8_t {
    Exists,
    Equals,
    Includes,
    DashMatch,
    Prefix,
    Suffix,
    Substring
  };
  std::string name;
  std::string value;
  Match match = Match::Exists;
  bool any_namespace = false; // [*|name]: also "prefix:name"
  bool ignore_case = false;   // [name=value i]; "s" keeps the case, as without a flag
};

// :nth-child(an+b) and its kin; :first-child is (0, 1), :last-of-type (0, 1) of type from the end.
struct NthSelector {
  std::int64_t a = 0;
  std::int64_t b = 0;
  bool of_type = false;
  bool from_end = false;
};

enum class StateSelector : std::uint8_t { Root, Empty, Link, Never };

struct LanguageSelector {
  std::vector<std::string> ranges; // any of them
};

struct ComplexSelector;
struct NegationSelector {
  std::vector<ComplexSelector> alternatives; // matches when none does
};

using Condition =
    std::variant<AttributeSelector, NthSelector, StateSelector, LanguageSelector, NegationSelector>;

struct CompoundSelector {
  std::string type; // empty: any
  std::string id;
  std::vector<std::string> classes;
  std::vector<Condition> conditions;
};

enum class Combinator : std::uint8_t { Descendant, Child, NextSibling, LaterSibling };

// Ids, then classes, attributes and pseudo-classes, then types, each counted up to 1023 so that
// no number of classes outweighs an id.
using Specificity = std::uint32_t;

struct ComplexSelector {
  std::vector<CompoundSelector> compounds; // the subject last
  std::vector<Combinator> combinators;     // [i] joins compounds [i] and [i + 1]
  Specificity specificity = 0;
};

// A comma-separated list, all of whose selectors are understood; none otherwise, since one
// selector not understood drops the whole rule. `parts` counts every compound and simple
// selector read, and reading stops once it passes `max_parts`.
std::optional<std::vector<ComplexSelector>>
parse_selector_list(std::string_view text, std::size_t& parts, std::size_t max_parts);

// Positions of elements among their siblings, counted once per parent when first asked for.
class SiblingPositions {
public:
  struct Position {
    std::uint32_t index = 0; // from 1
    std::uint32_t count = 0;
    std::uint32_t type_index = 0;
    std::uint32_t type_count = 0;
  };
  const Position& of(const pugi::xml_node& element, WorkBudget& budget);

private:
  std::unordered_map<const void*, Position> positions_;
};

// What matching keeps while it serves one document and one sheet.
struct MatchContext {
  WorkBudget& budget;
  SiblingPositions positions;
  // For each `~` of a selector (by its address), the last element whose earlier siblings were
  // scanned, and how that scan ended: a later sibling's scan ends the same way past it.
  struct SiblingScan {
    pugi::xml_node from;
    std::uint8_t outcome = 0;
  };
  std::unordered_map<const void*, SiblingScan> later_sibling_scans = {};
};

// Whether the selector matches `element`. Every step is paid from the budget; once it is spent
// nothing matches any more.
bool selector_matches(const ComplexSelector& selector, const pugi::xml_node& element,
                      MatchContext& context);

// The element's attribute of that name, each attribute looked at paid from the budget.
pugi::xml_attribute find_attribute(const pugi::xml_node& element, std::string_view name,
                                   WorkBudget& budget);

// The element's local name: "rect" for both "rect" and "svg:rect"; empty for other prefixes.
std::string_view local_name(const pugi::xml_node& node);

// Calls `f` with each name of a class list until it returns true; whether it did.
template <class F> bool any_class(std::string_view list, F&& f) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_svg_space(list[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < list.size() && !is_svg_space(list[i])) {
      ++i;
    }
    if (i > start && f(list.substr(start, i - start))) {
      return true;
    }
  }
  return false;
}

} // namespace plantora::importing
