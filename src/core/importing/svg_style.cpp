#include "importing/svg_style.hpp"

#include "importing/svg_number.hpp"

#include <algorithm>
#include <cstring>

namespace plantora::importing {

namespace {

struct PropertyName {
  std::string_view name;
  Property property;
};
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

bool find_property(std::string_view name, Property& out) {
  for (const PropertyName& p : kProperties) {
    if (p.name == name) {
      out = p.property;
      return true;
    }
  }
  return false;
}

// Replaces comments with spaces so that the rest can ignore them.
std::string strip_comments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      const std::size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
      out.push_back(' ');
    } else {
      out.push_back(css[i++]);
    }
  }
  return out;
}

bool ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector such as "rect.room#a" or "*"; false when it holds anything else.
bool parse_compound(std::string_view text, StyleSheet::Compound& out, int& specificity) {
  std::size_t i = 0;
  const auto ident = [&]() {
    const std::size_t start = i;
    while (i < text.size() && ident_char(text[i])) {
      ++i;
    }
    return text.substr(start, i - start);
  };
  if (i < text.size() && text[i] == '*') {
    ++i;
  } else if (i < text.size() && ident_char(text[i])) {
    out.type = std::string(ident());
    specificity += 1;
  }
  while (i < text.size()) {
    const char c = text[i++];
    const std::string_view name = ident();
    if (name.empty()) {
      return false;
    }
    if (c == '.') {
      out.classes.emplace_back(name);
      specificity += 100;
    } else if (c == '#') {
      out.id = std::string(name);
      specificity += 10000;
    } else {
      return false;
    }
  }
  return true;
}

bool parse_selector(std::string_view text, StyleSheet::Rule& rule) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_svg_space(text[i])) {
      ++i;
    }
    if (i >= text.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_svg_space(text[i])) {
      ++i;
    }
    StyleSheet::Compound compound;
    if (!parse_compound(text.substr(start, i - start), compound, rule.specificity)) {
      return false;
    }
    rule.selector.push_back(std::move(compound));
  }
  return !rule.selector.empty();
}

// Calls `f` with each name of a class list; stops early when `f` returns true.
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

bool has_class(std::string_view list, std::string_view name) {
  return any_class(list, [&](std::string_view c) { return c == name; });
}

bool matches(const StyleSheet::Compound& c, const pugi::xml_node& node) {
  if (!c.type.empty() && local_name(node) != c.type) {
    return false;
  }
  if (!c.id.empty() && c.id != node.attribute("id").value()) {
    return false;
  }
  if (!c.classes.empty()) {
    const std::string_view list = node.attribute("class").value();
    for (const std::string& name : c.classes) {
      if (!has_class(list, name)) {
        return false;
      }
    }
  }
  return true;
}

} // namespace

bool selector_matches(const StyleSheet::Rule& rule, const pugi::xml_node& node) {
  auto it = rule.selector.rbegin();
  if (!matches(*it, node)) {
    return false;
  }
  // Descendant combinators only, so the nearest matching ancestor is always the right choice.
  pugi::xml_node at = node.parent();
  for (++it; it != rule.selector.rend(); ++it) {
    while (at && at.type() == pugi::node_element && !matches(*it, at)) {
      at = at.parent();
    }
    if (!at || at.type() != pugi::node_element) {
      return false;
    }
    at = at.parent();
  }
  return true;
}

std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    return name;
  }
  return name.substr(0, colon) == "svg" ? name.substr(colon + 1) : std::string_view{};
}

std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view decl = text.substr(i, end - i);
    i = end + 1;
    const std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    const std::string_view name = trim(decl.substr(0, colon));
    std::string_view value = trim(decl.substr(colon + 1));
    bool important = false;
    if (const std::size_t bang = value.rfind('!');
        bang != std::string_view::npos && trim(value.substr(bang + 1)) == "important") {
      important = true;
      value = trim(value.substr(0, bang));
    }
    Property p;
    if (find_property(name, p) && !value.empty()) {
      out.push_back({p, value, important});
    }
  }
  return out;
}

void StyleSheet::add(std::string_view raw) {
  const std::string css = strip_comments(raw);
  std::vector<Rule> added;
  std::size_t i = 0;
  while (i < css.size()) {
    const std::size_t open = css.find('{', i);
    if (open == std::string::npos) {
      break;
    }
    const std::string_view prelude = trim(std::string_view(css).substr(i, open - i));
    // The block's end, counting nested blocks (of at-rules).
    std::size_t close = open + 1;
    for (int level = 1; close < css.size() && level > 0; ++close) {
      level += css[close] == '{' ? 1 : css[close] == '}' ? -1 : 0;
    }
    const std::string_view body =
        std::string_view(css).substr(open + 1, close > open + 1 ? close - open - 2 : 0);
    i = close;
    if (prelude.starts_with('@')) {
      continue; // @import, @media and the like: nothing is loaded or conditioned
    }
    const auto declarations = parse_declarations(body);
    std::size_t start = 0;
    while (start <= prelude.size()) {
      std::size_t comma = prelude.find(',', start);
      if (comma == std::string_view::npos) {
        comma = prelude.size();
      }
      Rule rule;
      if (!declarations.empty() && parse_selector(prelude.substr(start, comma - start), rule)) {
        for (const Declaration& d : declarations) {
          (d.important ? rule.important : rule.normal)
              .emplace_back(d.property, std::string(d.value));
        }
        added.push_back(std::move(rule));
      }
      start = comma + 1;
    }
  }
  for (Rule& r : added) {
    rules_.push_back(std::move(r));
  }
}

void StyleSheet::finish() {
  // Sorting once per document: sorting per sheet made many small sheets cost their square.
  std::ranges::stable_sort(rules_, {}, &Rule::specificity);
  by_id_.clear();
  by_class_.clear();
  by_type_.clear();
  universal_.clear();
  for (std::uint32_t i = 0; i < rules_.size(); ++i) {
    const Compound& subject = rules_[i].selector.back();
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

void StyleSheet::candidates(const pugi::xml_node& element, std::vector<std::uint32_t>& out) const {
  out.clear();
  const auto take = [&](const Index& index, std::string_view key) {
    if (index.empty()) {
      return;
    }
    if (const auto it = index.find(key); it != index.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
    }
  };
  if (const pugi::xml_attribute id = element.attribute("id")) {
    take(by_id_, id.value());
  }
  if (!by_class_.empty()) {
    any_class(element.attribute("class").value(), [&](std::string_view c) {
      take(by_class_, c);
      return false;
    });
  }
  take(by_type_, local_name(element));
  out.insert(out.end(), universal_.begin(), universal_.end());
  std::ranges::sort(out);
  // A class named twice in the list brings its rules twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

namespace {

// Lowest first: presentation attributes, normal sheet declarations, the style attribute's normal
// ones, important sheet declarations, important style declarations. `matching` lists the
// positions of the sheet rules that match, ascending.
Specified cascade(const pugi::xml_node& element, const StyleSheet& sheet,
                  const std::vector<std::uint32_t>& matching) {
  Specified out;
  std::array<bool, kPropertyCount> important{};
  const auto set = [&](Property p, std::string_view v, bool imp) {
    const auto k = static_cast<std::size_t>(p);
    if (important[k] && !imp) {
      return;
    }
    out.values[k] = v;
    important[k] = imp;
  };
  for (const PropertyName& p : kProperties) {
    const pugi::xml_attribute attr = element.attribute(p.name.data());
    if (attr) {
      const std::string_view v = trim(attr.value());
      if (!v.empty()) {
        set(p.property, v, false);
      }
    }
  }
  const auto& rules = sheet.rules();
  for (const std::uint32_t i : matching) {
    for (const auto& [p, v] : rules[i].normal) {
      set(p, v, false);
    }
  }
  const auto inline_decls = parse_declarations(element.attribute("style").value());
  for (const Declaration& d : inline_decls) {
    if (!d.important) {
      set(d.property, d.value, false);
    }
  }
  for (const std::uint32_t i : matching) {
    for (const auto& [p, v] : rules[i].important) {
      set(p, v, true);
    }
  }
  for (const Declaration& d : inline_decls) {
    if (d.important) {
      set(d.property, d.value, true);
    }
  }
  return out;
}

} // namespace

Specified specified_values(const pugi::xml_node& element, const StyleSheet& sheet) {
  std::vector<std::uint32_t> matching;
  if (!sheet.empty()) {
    sheet.candidates(element, matching);
    std::erase_if(matching,
                  [&](std::uint32_t i) { return !selector_matches(sheet.rules()[i], element); });
  }
  return cascade(element, sheet, matching);
}

Specified specified_values_trying_every_rule(const pugi::xml_node& element,
                                             const StyleSheet& sheet) {
  std::vector<std::uint32_t> matching;
  for (std::uint32_t i = 0; i < sheet.rules().size(); ++i) {
    if (selector_matches(sheet.rules()[i], element)) {
      matching.push_back(i);
    }
  }
  return cascade(element, sheet, matching);
}

} // namespace plantora::importing
