/*
 * Resolves which value each styled property gets for an element. StyleSheet::add reads each sheet
 * into rules, each a selector plus an index into a shared block of declarations that already won.
 * finish() then sorts the rules into cascade order and files each under one index key; it must run
 * before candidates or specified_values. For an element, candidates gathers the rules its id,
 * classes and name could match, and selector_matches drops the rest. cascade then layers
 * presentation attributes, sheet rules and the style attribute, charging work that grows with the
 * document to a WorkBudget.
 */
#include "importing/svg_style.hpp"

#include "importing/svg_computed_style.hpp"
#include "importing/svg_css_text.hpp"
#include "importing/svg_number.hpp"

#include <algorithm>
#include <optional>

namespace plantora::importing {

namespace {

struct PropertyName {
  std::string_view name;
  Property property;
};
// Maps the CSS names read here onto Property. Any other name is ignored by parse_declarations and
// by cascade's attribute scan.
constexpr PropertyName kProperties[] = {
    {"fill", Property::Fill},
    {"stroke", Property::Stroke},
    {"fill-opacity", Property::FillOpacity},
    {"stroke-opacity", Property::StrokeOpacity},
    {"stroke-width", Property::StrokeWidth},
    {"opacity", Property::Opacity},
    {"color", Property::Color},
    {"display", Property::Display},
    {"font-size", Property::FontSize},
};

std::optional<Property> find_property(std::string_view name) {
  for (const PropertyName& p : kProperties) {
    if (p.name == name) {
      return p.property;
    }
  }
  return std::nullopt;
}

// Cost of scanning text: one budget step per this many bytes. A 40-byte class list costs 1 + 40/16
// = 3 steps.
constexpr std::size_t kBytesPerStep = 16;

// The declarations that win within one block: a later one of the same property and importance
// replaces an earlier one, and one whose value is not valid is dropped as if not written.
StyleSheet::Block winning_declarations(const std::vector<Declaration>& declarations) {
  // Indexed by Property, one slot per property and importance; a later valid declaration
  // overwrites the earlier pointer.
  std::array<const Declaration*, kPropertyCount> normal{};
  std::array<const Declaration*, kPropertyCount> important{};
  for (const Declaration& d : declarations) {
    if (is_valid_value(d.property, d.value)) {
      (d.important ? important : normal)[static_cast<std::size_t>(d.property)] = &d;
    }
  }
  // Values are copied into strings because the declarations view the body text that add() builds
  // in a local string and then discards. Output follows Property order, not source order, which is
  // harmless with one entry per property.
  StyleSheet::Block block;
  for (const Declaration* d : normal) {
    if (d) {
      block.normal.emplace_back(d->property, std::string(d->value));
    }
  }
  for (const Declaration* d : important) {
    if (d) {
      block.important.emplace_back(d->property, std::string(d->value));
    }
  }
  return block;
}

// Past blanks, comments and the "<!--" and "-->" that may wrap a sheet.
std::size_t skip_sheet_blanks(std::string_view css, std::size_t i) {
  while (i < css.size()) {
    if (is_svg_space(css[i])) {
      ++i;
    } else if (css.compare(i, 2, "/*") == 0) {
      // An unterminated comment runs to the end of the sheet.
      const std::size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
    } else if (css.compare(i, 4, "<!--") == 0) {
      i += 4;
    } else if (css.compare(i, 3, "-->") == 0) {
      i += 3;
    } else {
      break;
    }
  }
  return i;
}

} // namespace

std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Splits on every ';'. A final declaration without one ends at the text's end, and i then
    // passes text.size(), which ends the loop.
    std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view decl = text.substr(i, end - i);
    i = end + 1;
    const std::size_t colon = decl.find(':');
    // A piece without a colon, including an empty one between two ';', is skipped.
    if (colon == std::string_view::npos) {
      continue;
    }
    const std::string_view name = trim(decl.substr(0, colon));
    std::string_view value = trim(decl.substr(colon + 1));
    bool important = false;
    // The last '!' decides. "red ! important" gives the value "red" with important set, while "red
    // !importantx" keeps the whole text as the value.
    if (const std::size_t bang = value.rfind('!');
        bang != std::string_view::npos && trim(value.substr(bang + 1)) == "important") {
      important = true;
      value = trim(value.substr(0, bang));
    }
    const auto p = find_property(name);
    // Values are not validated here; winning_declarations and cascade check is_valid_value.
    if (p && !value.empty()) {
      out.push_back({*p, value, important});
    }
  }
  return out;
}

void StyleSheet::add(std::string_view css) {
  std::size_t i = 0;
  // Stops reading once parts_ exceeds max_parts_, which also keeps later calls from adding rules.
  while (!too_large()) {
    i = skip_sheet_blanks(css, i);
    if (i >= css.size()) {
      break;
    }
    if (css[i] == '@') {
      // @import, @media and the like: nothing is loaded or conditioned.
      const std::size_t stop = css_find(css, i, ";{");
      // A block at-rule is skipped whole through its closing brace. Otherwise reading resumes
      // after the ';', or past the end when there is none, which ends the loop on the next round.
      i = stop < css.size() && css[stop] == '{' ? css_block_end(css, stop) : stop + 1;
      continue;
    }
    const std::size_t open = css_find(css, i, "{");
    // Text with no further '{' holds no rule.
    if (open >= css.size()) {
      break;
    }
    const std::size_t close = css_block_end(css, open);
    const std::string_view prelude = css.substr(i, open - i);
    // close is where reading resumes. The body leaves out the closing '}' when there is one, so an
    // unclosed block takes the rest of the sheet.
    const std::size_t body_end = close > open + 1 && css[close - 1] == '}' ? close - 1 : close;
    const std::string body = css_without_comments(css.substr(open + 1, body_end - open - 1));
    i = close;

    Block block = winning_declarations(parse_declarations(body));
    // Checked before the selectors are parsed, so a rule declaring nothing read here adds no parts
    // toward the limit.
    if (block.normal.empty() && block.important.empty()) {
      continue;
    }
    // parse_selector_list is the only call here handed parts_, the count that too_large() compares
    // with max_parts_. An unreadable selector list drops the whole rule.
    auto selectors = parse_selector_list(prelude, parts_, max_parts_);
    if (!selectors) {
      continue;
    }
    // All selectors of one list share one block index, so "a, b { fill: red }" stores its
    // declarations once.
    const auto index = static_cast<std::uint32_t>(blocks_.size());
    blocks_.push_back(std::move(block));
    for (ComplexSelector& s : *selectors) {
      rules_.push_back({std::move(s), index});
    }
  }
}

void StyleSheet::finish() {
  // Sorting once per document: sorting per sheet made many small sheets cost their square.
  std::ranges::stable_sort(rules_, {}, [](const Rule& r) { return r.selector.specificity; });
  // The indexes are rebuilt from scratch, so their positions match the sorted order even if
  // finish() runs again.
  by_id_.clear();
  by_class_.clear();
  by_type_.clear();
  universal_.clear();
  // Positions are taken after the sort. stable_sort keeps source order among equal specificities,
  // so each list ascends in cascade order and the later of two equally specific rules wins.
  for (std::uint32_t i = 0; i < rules_.size(); ++i) {
    // Only the subject, the last compound, is keyed. A rule can match only elements that carry
    // that id, first class or name, so no other element needs to try it.
    const CompoundSelector& subject = rules_[i].selector.compounds.back();
    if (!subject.id.empty()) {
      by_id_[subject.id].push_back(i);
    } else if (!subject.classes.empty()) {
      by_class_[subject.classes.front()].push_back(i);
    } else if (!subject.type.empty()) {
      by_type_[subject.type].push_back(i);
    } else {
      universal_.push_back(i);
    }
  }
}

void StyleSheet::candidates(const pugi::xml_node& element, std::vector<std::uint32_t>& out,
                            WorkBudget& budget) const {
  out.clear();
  std::size_t lists = 0;
  const auto take = [&](const std::vector<std::uint32_t>& rules) {
    // A list is taken only if the budget pays one step per rule. When it cannot, the list is left
    // out and budget.over() is set for the caller.
    if (!rules.empty() && budget.spend(rules.size())) {
      out.insert(out.end(), rules.begin(), rules.end());
      ++lists;
    }
  };
  const auto take_key = [&](const Index& index, std::string_view key) {
    if (const auto it = index.find(key); it != index.end()) {
      take(it->second);
    }
  };
  if (!by_id_.empty()) {
    if (const pugi::xml_attribute id = find_attribute(element, "id", budget)) {
      take_key(by_id_, id.value());
    }
  }
  if (!by_class_.empty()) {
    const std::string_view list = find_attribute(element, "class", budget).value();
    budget.spend(1 + list.size() / kBytesPerStep);
    any_class(list, [&](std::string_view c) {
      take_key(by_class_, c);
      return budget.over();
    });
  }
  if (!by_type_.empty()) {
    take_key(by_type_, local_name(element));
  }
  take(universal_);
  // Each list is in cascade order already; several are merged, and a class named twice in the
  // list brings its rules once.
  if (lists > 1) {
    // For example an id list {5} and a class list {2, 5} give {5, 2, 5}, which is sorted and
    // deduplicated to {2, 5}.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

namespace {

// Lowest first: presentation attributes, normal sheet declarations, the style attribute's normal
// ones, important sheet declarations, important style declarations. `matching` lists the
// positions of the sheet rules that match, ascending.
Specified cascade(const pugi::xml_node& element, const StyleSheet& sheet,
                  const std::vector<std::uint32_t>& matching, WorkBudget& budget) {
  Specified out;
  std::array<bool, kPropertyCount> important{};
  // An important value is never replaced by a normal one; otherwise each later call wins, so the
  // calls run in rising precedence.
  const auto set = [&](Property p, std::string_view v, bool imp) {
    const auto k = static_cast<std::size_t>(p);
    if (important[k] && !imp) {
      return;
    }
    out.values[k] = v;
    important[k] = imp;
  };
  // One pass over the attributes; the first of a name counts, as a lookup by name finds it.
  std::array<bool, kPropertyCount> attribute_seen{};
  std::string_view style;
  bool style_seen = false;
  std::size_t attributes = 0;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    ++attributes;
    const std::string_view name = a.name();
    if (name == "style" && !style_seen) {
      style = a.value();
      style_seen = true;
    } else if (const auto p = find_property(name)) {
      const auto k = static_cast<std::size_t>(*p);
      const std::string_view v = trim(a.value());
      if (!attribute_seen[k] && !v.empty() && is_valid_value(*p, v)) {
        set(*p, v, false);
      }
      // Marked seen even when invalid or empty, so a later attribute of the same name cannot stand
      // in for it.
      attribute_seen[k] = true;
    }
  }
  const auto inline_decls = parse_declarations(style);
  // When the budget cannot pay, only the presentation attributes are returned.
  if (!budget.spend(attributes + inline_decls.size() + style.size() / kBytesPerStep)) {
    return out;
  }
  const auto apply = [&](const std::vector<std::pair<Property, std::string>>& decls, bool imp) {
    budget.spend(decls.size());
    for (const auto& [p, v] : decls) {
      set(p, v, imp);
    }
  };
  const auto& rules = sheet.rules();
  // Rules apply in ascending position, which is cascade order, so later and more specific ones
  // overwrite earlier ones.
  for (const std::uint32_t i : matching) {
    apply(sheet.block_of(rules[i]).normal, false);
  }
  for (const Declaration& d : inline_decls) {
    // Style-attribute values are validated here because parse_declarations does not validate them;
    // sheet blocks were validated when added.
    if (!d.important && is_valid_value(d.property, d.value)) {
      set(d.property, d.value, false);
    }
  }
  // For example, fill="red" with a sheet rule fill: blue !important and style="fill: green" ends
  // as blue.
  for (const std::uint32_t i : matching) {
    apply(sheet.block_of(rules[i]).important, true);
  }
  for (const Declaration& d : inline_decls) {
    if (d.important && is_valid_value(d.property, d.value)) {
      set(d.property, d.value, true);
    }
  }
  return out;
}

} // namespace

Specified specified_values(const pugi::xml_node& element, const StyleSheet& sheet,
                           MatchContext& context) {
  std::vector<std::uint32_t> matching;
  if (!sheet.empty()) {
    sheet.candidates(element, matching, context.budget);
    // The candidate list may hold rules that do not match. selector_matches decides for each, and
    // the ascending order that cascade needs is kept.
    std::erase_if(matching, [&](std::uint32_t i) {
      return !selector_matches(sheet.rules()[i].selector, element, context);
    });
  }
  return cascade(element, sheet, matching, context.budget);
}

Specified specified_values_trying_every_rule(const pugi::xml_node& element, const StyleSheet& sheet,
                                             MatchContext& context) {
  std::vector<std::uint32_t> matching;
  // Tries each rule in position order, so matching ascends just as in specified_values.
  for (std::uint32_t i = 0; i < sheet.rules().size(); ++i) {
    if (selector_matches(sheet.rules()[i].selector, element, context)) {
      matching.push_back(i);
    }
  }
  return cascade(element, sheet, matching, context.budget);
}

} // namespace plantora::importing
