/*
 * Matches parsed selectors against a pugixml tree, starting at the subject compound and moving
 * left, with every step paid from a WorkBudget. selector_matches enters match_from at the last
 * compound. compound_matches tests type, id, classes and conditions on one element, and match_from
 * then moves to the parent or earlier sibling each combinator names and recurses. Four outcomes
 * let a failure stop the search early instead of trying every placement. MatchContext holds the
 * state shared across calls: the budget, sibling positions cached per parent, and the last
 * earlier-sibling scan of each `~`.
 */
#include "importing/svg_selector.hpp"

#include "util/ascii_case.hpp"

#include <algorithm>

namespace plantora::importing {

namespace {

bool is_element(const pugi::xml_node& n) {
  return n.type() == pugi::node_element;
}

// The document node is a parent but not an element, so the root element has no parent element
// here. :root depends on this.
pugi::xml_node parent_element(const pugi::xml_node& n) {
  const pugi::xml_node p = n.parent();
  return is_element(p) ? p : pugi::xml_node{};
}

// Bytes compared in one step.
constexpr std::size_t kBytesPerStep = 16;

// Every comparison costs at least one step, even on empty text; 40 bytes cost 1 + 40 / 16 = 3
// steps.
std::size_t byte_steps(std::size_t bytes) {
  return 1 + bytes / kBytesPerStep;
}

// Skips text, comments and other non-element siblings, paying one step for each node skipped.
pugi::xml_node previous_element(pugi::xml_node n, WorkBudget& budget) {
  for (n = n.previous_sibling(); n && !is_element(n); n = n.previous_sibling()) {
    budget.spend(1);
  }
  return n;
}

pugi::xml_node next_element(pugi::xml_node n, WorkBudget& budget) {
  for (n = n.next_sibling(); n && !is_element(n); n = n.next_sibling()) {
    budget.spend(1);
  }
  return n;
}

// The name by which elements are of one type: the local name, or the whole for other namespaces.
std::string_view type_name(const pugi::xml_node& e) {
  const std::string_view local = local_name(e);
  return local.empty() ? std::string_view(e.name()) : local;
}

char fold(char c, bool ignore_case) {
  return ignore_case ? util::ascii_lower(c) : c;
}

bool same(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? util::equals_ignoring_case(a, b) : a == b;
}

// Whether `text` holds `part`, in time linear in both (a long value must not cost its square).
bool contains(std::string_view text, std::string_view part, bool ignore_case) {
  // border[i] is the length of the longest proper prefix of `part` that ends at i; for "abab" the
  // values are (0, 0, 1, 2). On a mismatch k falls back along these values instead of restarting,
  // so no text byte is read twice. `part` must not be empty, which value_matches ensures.
  std::vector<std::size_t> border(part.size(), 0);
  for (std::size_t i = 1, k = 0; i < part.size(); ++i) {
    while (k > 0 && fold(part[i], ignore_case) != fold(part[k], ignore_case)) {
      k = border[k - 1];
    }
    if (fold(part[i], ignore_case) == fold(part[k], ignore_case)) {
      ++k;
    }
    border[i] = k;
  }
  // k is the number of bytes of `part` matched so far, ending just before text[i].
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && fold(text[i], ignore_case) != fold(part[k], ignore_case)) {
      k = border[k - 1];
    }
    if (fold(text[i], ignore_case) == fold(part[k], ignore_case) && ++k == part.size()) {
      return true;
    }
  }
  return false;
}

bool value_matches(const AttributeSelector& s, std::string_view value) {
  using Match = AttributeSelector::Match;
  const std::string_view v = s.value;
  const bool ic = s.ignore_case;
  switch (s.match) {
  case Match::Exists:
    return true;
  case Match::Equals:
    return same(value, v, ic);
  case Match::Includes:
    // ~= compares whole words separated by blanks. A selector value that is empty or contains a
    // blank can equal no word, so it never matches.
    if (v.empty() || std::ranges::any_of(v, is_svg_space)) {
      return false;
    }
    return any_class(value, [&](std::string_view word) { return same(word, v, ic); });
  case Match::DashMatch:
    // |= accepts the value whole or followed by '-': "en" matches "en" and "en-US" but not
    // "english".
    return same(value, v, ic) || (value.size() > v.size() && value[v.size()] == '-' &&
                                  same(value.substr(0, v.size()), v, ic));
  case Match::Prefix:
    // An empty value never matches ^=, $= or *=.
    return !v.empty() && value.size() >= v.size() && same(value.substr(0, v.size()), v, ic);
  case Match::Suffix:
    return !v.empty() && value.size() >= v.size() &&
           same(value.substr(value.size() - v.size()), v, ic);
  case Match::Substring:
    return !v.empty() && contains(value, v, ic);
  }
  return false;
}

bool attribute_matches(const AttributeSelector& s, const pugi::xml_node& e, WorkBudget& budget) {
  // Every attribute is examined, one step each, because under [*|name] several attributes may
  // carry the name with different prefixes, and any one of them may match.
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (!budget.spend(1)) {
      return false;
    }
    // Namespace declarations are no attributes to a style sheet.
    if (name == "xmlns" || name.starts_with("xmlns:")) {
      continue;
    }
    // An unprefixed attribute must equal the name exactly. A prefixed attribute counts only under
    // [*|name], and then by its part after the colon.
    const std::size_t colon = name.find(':');
    const bool named = colon == std::string_view::npos
                           ? name == s.name
                           : s.any_namespace && name.substr(colon + 1) == s.name;
    if (!named) {
      continue;
    }
    const std::string_view value = a.value();
    // The comparison is paid for before it runs, in 16-byte steps over both values.
    if (!budget.spend(byte_steps(value.size() + s.value.size()))) {
      return false;
    }
    if (value_matches(s, value)) {
      return true;
    }
  }
  return false;
}

bool nth_matches(const NthSelector& s, const pugi::xml_node& e, MatchContext& cx) {
  std::int64_t p = 0;
  if (s.a == 0 && s.b == 1 && !s.of_type) {
    // :first-child and :last-child, the usual ones, need no counting.
    return !(s.from_end ? next_element(e, cx.budget) : previous_element(e, cx.budget));
  }
  // All other cases read the element's place among its siblings, which is counted once per parent.
  const SiblingPositions::Position& at = cx.positions.of(e, cx.budget);
  if (s.of_type) {
    // Counted from the end, the position runs backwards: with 5 siblings, index 2 gives p = 4.
    p = s.from_end ? at.type_count - at.type_index + 1 : at.type_index;
  } else {
    p = s.from_end ? at.count - at.index + 1 : at.index;
  }
  if (s.a == 0) {
    return p == s.b;
  }
  // p must equal a n + b for some n >= 0. For 2n+1 and p = 5, (5 - 1) % 2 = 0 and 4 / 2 = 2, so it
  // matches. For -n+3 and p = 4, (4 - 3) / -1 = -1, so it does not.
  return (p - s.b) % s.a == 0 && (p - s.b) / s.a >= 0;
}

bool state_matches(StateSelector s, const pugi::xml_node& e, WorkBudget& budget) {
  switch (s) {
  case StateSelector::Root:
    return !parent_element(e);
  case StateSelector::Empty:
    // Any element, text or CDATA child makes the element non-empty. Children of other kinds, such
    // as comments, do not count.
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
      budget.spend(1);
      if (is_element(c) || c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        return false;
      }
    }
    return true;
  case StateSelector::Link:
    // :link holds for an element with local name "a" that has href or xlink:href.
    return local_name(e) == "a" &&
           (find_attribute(e, "href", budget) || find_attribute(e, "xlink:href", budget));
  case StateSelector::Never:
    return false;
  }
  return false;
}

// The language of the nearest element that states one with xml:lang; a range matches it whole or
// up to a "-" ("en" matches "en-GB"), in any case.
bool language_matches(const LanguageSelector& s, const pugi::xml_node& element,
                      WorkBudget& budget) {
  // Walks from the element up to the root, and the first xml:lang found decides. An empty xml:lang
  // therefore matches no range rather than deferring to an ancestor.
  for (pugi::xml_node at = element; at; at = parent_element(at)) {
    if (!budget.spend(1)) {
      return false;
    }
    const pugi::xml_attribute lang = find_attribute(at, "xml:lang", budget);
    if (!lang) {
      continue;
    }
    const std::string_view tag = lang.value();
    // Example: the range "en" matches "en", "EN" and "en-GB" but not "eng".
    return !tag.empty() && std::ranges::any_of(s.ranges, [&](const std::string& r) {
      return !r.empty() && (util::equals_ignoring_case(tag, r) ||
                            (tag.size() > r.size() && tag[r.size()] == '-' &&
                             util::equals_ignoring_case(tag.substr(0, r.size()), r)));
    });
  }
  return false;
}

bool complex_matches(const ComplexSelector& s, const pugi::xml_node& e, MatchContext& cx);

bool condition_matches(const Condition& c, const pugi::xml_node& e, MatchContext& cx) {
  if (const auto* a = std::get_if<AttributeSelector>(&c)) {
    return attribute_matches(*a, e, cx.budget);
  }
  if (const auto* n = std::get_if<NthSelector>(&c)) {
    return nth_matches(*n, e, cx);
  }
  if (const auto* st = std::get_if<StateSelector>(&c)) {
    return state_matches(*st, e, cx.budget);
  }
  if (const auto* l = std::get_if<LanguageSelector>(&c)) {
    return language_matches(*l, e, cx.budget);
  }
  // The remaining variant is a negation. It matches when none of its selectors matches, each tried
  // as a whole selector with this element as its subject.
  const auto& alternatives = std::get<NegationSelector>(c).alternatives;
  return std::ranges::none_of(alternatives,
                              [&](const ComplexSelector& s) { return complex_matches(s, e, cx); });
}

bool compound_matches(const CompoundSelector& c, const pugi::xml_node& e, MatchContext& cx) {
  // Paid up front, before the type is compared: one step, plus one per class and one per
  // condition.
  if (!cx.budget.spend(1 + c.classes.size() + c.conditions.size())) {
    return false;
  }
  // Type selectors are compared with local_name, case-sensitively, so an element under another
  // prefix never matches one.
  if (!c.type.empty() && local_name(e) != c.type) {
    return false;
  }
  if (!c.id.empty()) {
    const pugi::xml_attribute id = find_attribute(e, "id", cx.budget);
    if (!id || c.id != id.value()) {
      return false;
    }
  }
  if (!c.classes.empty()) {
    // A missing class attribute reads as an empty list, which no class matches.
    const std::string_view list = find_attribute(e, "class", cx.budget).value();
    // Each class is paid as a scan of the whole list.
    if (!cx.budget.spend(c.classes.size() * byte_steps(list.size()))) {
      return false;
    }
    for (const std::string& name : c.classes) {
      if (!any_class(list, [&](std::string_view word) { return word == name; })) {
        return false;
      }
    }
  }
  // Conditions are tested in order, stopping at the first that fails.
  return std::ranges::all_of(c.conditions,
                             [&](const Condition& k) { return condition_matches(k, e, cx); });
}

// Right to left, as browsers match, with their way of giving up early: a compound that no
// ancestor matches fails the whole selector, so descendant chains cost their depth and not its
// power.
enum class Outcome { Matched, RetryLaterSibling, RetryDescendant, Failed };

// Outcomes: Matched; RetryLaterSibling, when compound i did not match at this element, so the
// caller may try another sibling or ancestor; RetryDescendant, when it matched but a sibling or
// child step to its left found nothing, so only the ancestor walk of a descendant combinator
// further right may go on; Failed, when no other element can help or the budget is spent.
Outcome match_from(const ComplexSelector& s, std::size_t i, const pugi::xml_node& e,
                   MatchContext& cx);

// The earlier siblings of `e` for compound i - 1 of a `~`. The scan from a later sibling passes
// the same siblings again, so it stops where the last scan began and ends as that one did: a long
// run of siblings costs its length, not its square.
Outcome match_earlier_sibling(const ComplexSelector& s, std::size_t i, const pugi::xml_node& e,
                              MatchContext& cx) {
  // The memo is keyed by the address of this `~` within the selector, so no two `~`s share one.
  MatchContext::SiblingScan& last = cx.later_sibling_scans[&s.combinators[i - 1]];
  Outcome result = Outcome::RetryDescendant; // no sibling matched
  // Example: with siblings s1 to s5 matched in order against "x ~ y", the scan from s4 stops at
  // s3, where the scan from s3 began. It takes that scan's outcome instead of passing s2 and s1
  // again.
  for (pugi::xml_node at = previous_element(e, cx.budget); at;
       at = previous_element(at, cx.budget)) {
    if (!cx.budget.spend(1)) {
      return Outcome::Failed;
    }
    const Outcome r = match_from(s, i - 1, at, cx);
    // Anything but a miss at this sibling ends the scan: a match, a failure, or a RetryDescendant
    // from further left.
    if (r != Outcome::RetryLaterSibling) {
      result = r;
      break;
    }
    // last.from's own match ran just above, and the siblings before it were already scanned from
    // there.
    if (at == last.from) {
      result = static_cast<Outcome>(last.outcome);
      break;
    }
  }
  // Records this scan so the scan from the next later sibling can stop at e.
  last = {e, static_cast<std::uint8_t>(result)};
  return result;
}

Outcome match_from(const ComplexSelector& s, std::size_t i, const pugi::xml_node& e,
                   MatchContext& cx) {
  if (!compound_matches(s.compounds[i], e, cx)) {
    // A compound that does not match lets the caller try elsewhere, unless the budget has run out,
    // which fails the whole selector.
    return cx.budget.over() ? Outcome::Failed : Outcome::RetryLaterSibling;
  }
  // The leftmost compound matched, so the whole chain has matched.
  if (i == 0) {
    return Outcome::Matched;
  }
  const Combinator c = s.combinators[i - 1];
  if (c == Combinator::LaterSibling) {
    return match_earlier_sibling(s, i, e, cx);
  }
  const auto next = [&](const pugi::xml_node& n) {
    // + steps to the previous element sibling, while > and the blank combinator step to the parent
    // element.
    return c == Combinator::NextSibling ? previous_element(n, cx.budget) : parent_element(n);
  };
  // For > and + only the first element reached is tried. For the blank combinator each ancestor is
  // tried in turn.
  for (pugi::xml_node at = next(e);; at = next(at)) {
    if (!at) {
      // With no earlier sibling for +, an ancestor walk further right may still help. With no
      // ancestor left, a higher starting element would see only fewer ancestors, so the selector
      // fails outright.
      return c == Combinator::NextSibling ? Outcome::RetryDescendant : Outcome::Failed;
    }
    if (!cx.budget.spend(1)) {
      return Outcome::Failed;
    }
    const Outcome r = match_from(s, i - 1, at, cx);
    if (r == Outcome::Matched || r == Outcome::Failed || c == Combinator::NextSibling) {
      return r;
    }
    // A > that did not match at the parent cannot look further up, but a descendant combinator to
    // its right may retry from a higher element.
    if (c == Combinator::Child) {
      return Outcome::RetryDescendant;
    }
  }
}

bool complex_matches(const ComplexSelector& s, const pugi::xml_node& e, MatchContext& cx) {
  // Matching starts at the subject, the last compound; complex() always creates at least one
  // compound.
  return match_from(s, s.compounds.size() - 1, e, cx) == Outcome::Matched;
}

} // namespace

const SiblingPositions::Position& SiblingPositions::of(const pugi::xml_node& element,
                                                       WorkBudget& budget) {
  // The cache is keyed by the node's internal object, which is the same for every handle to that
  // node.
  if (const auto it = positions_.find(element.internal_object()); it != positions_.end()) {
    return it->second;
  }
  // Every element child of the parent at once, so that a long run of siblings is counted once.
  const pugi::xml_node parent = element.parent();
  // Example: children rect, circle, rect get (index, count, type index, type count) of (1, 3, 1,
  // 2), (2, 3, 1, 1) and (3, 3, 2, 2).
  std::unordered_map<std::string_view, std::uint32_t> types;
  std::uint32_t count = 0;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    budget.spend(1);
    if (is_element(c)) {
      positions_[c.internal_object()] = {++count, 0, ++types[type_name(c)], 0};
    }
  }
  // The first pass numbers the elements; only this second pass can fill in the totals. Only the
  // first pass is paid from the budget.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (is_element(c)) {
      Position& p = positions_[c.internal_object()];
      p.count = count;
      p.type_count = types[type_name(c)];
    }
  }
  return positions_[element.internal_object()];
}

bool selector_matches(const ComplexSelector& selector, const pugi::xml_node& element,
                      MatchContext& context) {
  return complex_matches(selector, element, context);
}

pugi::xml_attribute find_attribute(const pugi::xml_node& element, std::string_view name,
                                   WorkBudget& budget) {
  // Names are compared exactly, with case. The scan is paid after it runs, one step per attribute
  // passed plus one, and a missing attribute comes back as the null attribute.
  std::size_t steps = 0;
  pugi::xml_attribute a = element.first_attribute();
  for (; a && name != a.name(); a = a.next_attribute()) {
    ++steps;
  }
  budget.spend(steps + 1);
  return a;
}

std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    return name;
  }
  // The prefix is compared as text and not resolved through xmlns declarations, so another prefix
  // bound to the SVG namespace still gives an empty name.
  return name.substr(0, colon) == "svg" ? name.substr(colon + 1) : std::string_view{};
}

} // namespace plantora::importing
