/*
 * Parses CSS selector lists from SVG style sheets into ComplexSelector trees, and rejects a whole
 * list if any part of it is not understood. parse_selector_list creates one Parser, which reads
 * through a CssCursor: list splits on commas, complex joins compounds with combinators, and
 * compound reads simple selectors, passing attributes to attribute and pseudo-classes to
 * pseudo_class and function. Each complex selector adds up its ids, classes and types in a Counts
 * and packs them into its specificity when it ends. The caller's `parts` counter is held by
 * reference and grows with every compound and simple selector, so one cap covers every list read
 * with that counter.
 */
#include "importing/svg_selector.hpp"

#include "importing/svg_css_text.hpp"
#include "util/ascii_case.hpp"

#include <algorithm>
#include <limits>

namespace plantora::importing {

namespace {

// Matching recurses once per compound and once per :not() level; beyond these a selector is
// not understood.
constexpr std::size_t kMaxCompounds = 256;
constexpr int kMaxNesting = 16;

// Specificity tallies of one complex selector. They are kept unbounded while reading and clamped
// to ten bits each only when packed, so no field spills into the next.
struct Counts {
  std::uint32_t ids = 0;
  std::uint32_t classes = 0;
  std::uint32_t types = 0;

  void add(Specificity s) {
    // Unpacks a packed specificity: ids from bit 20 up, classes from bits 10 to 19, types from the
    // low ten bits. This is how :not() folds in the weight of its most specific argument.
    ids += s >> 20;
    classes += (s >> 10) & 1023u;
    types += s & 1023u;
  }
  Specificity packed() const {
    // Example: one id, two classes and three types pack to (1 << 20) | (2 << 10) | 3 = 1050627. A
    // count of 2000 classes would pack as 1023.
    return std::min(ids, 1023u) << 20 | std::min(classes, 1023u) << 10 | std::min(types, 1023u);
  }
};

// Makes an ASCII-only lowercase copy, used for pseudo-class names, an+b text and attribute flags.
std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), util::ascii_lower);
  return out;
}

// Unsigned decimal digits at `i`, saturating; none when there are none.
std::optional<std::int64_t> digits(std::string_view s, std::size_t& i) {
  // Values stop growing at the largest 32-bit int, so "99999999999" reads as 2147483647 without
  // overflow. `i` ends past the last digit and stays where it was when no digit is there.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::size_t start = i;
  std::int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = std::min(kMax, v * 10 + (s[i] - '0'));
    ++i;
  }
  return i > start ? std::optional(v) : std::nullopt;
}

// The an+b of :nth-child() and its kin: "odd", "even", "5", "-n+3", "2n + 1", "n- 1".
std::optional<NthSelector> parse_nth(std::string_view text) {
  // The text is trimmed and lowercased, so " 2N+1 " reads as "2n+1" and "ODD" as "odd".
  const std::string s = lower(trim(text));
  if (s == "odd") {
    return NthSelector{2, 1};
  }
  if (s == "even") {
    return NthSelector{2, 0};
  }
  std::size_t i = 0;
  std::int64_t sign = 1;
  // A leading sign belongs to a when an n follows and to b otherwise: "-5" gives (0, -5), and
  // "-n+3" gives (-1, 3).
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    sign = s[i++] == '-' ? -1 : 1;
  }
  const auto a = digits(s, i);
  // Without an n, the whole text must be the sign and the digits just read, which form a plain b.
  if (i >= s.size() || s[i] != 'n') {
    if (!a || i != s.size()) {
      return std::nullopt;
    }
    return NthSelector{0, sign * *a};
  }
  // An n with no digits before it stands for 1n, so "n- 1" gives (1, -1). Blanks are allowed only
  // after the n and after the sign of b, never between the digits and the n.
  NthSelector out{sign * a.value_or(1), 0};
  ++i;
  while (i < s.size() && is_svg_space(s[i])) {
    ++i;
  }
  // Nothing follows the n, so b stays 0, as in "3n".
  if (i == s.size()) {
    return out;
  }
  if (s[i] != '+' && s[i] != '-') {
    return std::nullopt;
  }
  const std::int64_t b_sign = s[i++] == '-' ? -1 : 1;
  while (i < s.size() && is_svg_space(s[i])) {
    ++i;
  }
  const auto b = digits(s, i);
  if (!b || i != s.size()) {
    return std::nullopt;
  }
  out.b = b_sign * *b;
  return out;
}

// Recursive-descent reader over one selector list. It keeps no state besides the cursor and the
// shared count of parts.
class Parser {
public:
  Parser(std::string_view text, std::size_t& parts, std::size_t max_parts)
      : cur_(text), parts_(parts), max_parts_(max_parts) {}

  // A list up to the end of the text, or up to the ')' of a :not() when `depth` > 0.
  std::optional<std::vector<ComplexSelector>> list(int depth) {
    std::vector<ComplexSelector> out;
    while (true) {
      cur_.skip_blank();
      auto selector = complex(depth);
      if (!selector) {
        return std::nullopt;
      }
      out.push_back(std::move(*selector));
      if (cur_.consume(',')) {
        continue;
      }
      // A nested list leaves its ')' for function() to consume. The outer list must use up the
      // whole text, so any trailing junk rejects every selector in it.
      if (depth > 0 ? cur_.peek() == ')' : cur_.at_end()) {
        return out;
      }
      return std::nullopt;
    }
  }

private:
  // Counts one part against the shared cap. The counter only grows, so once the cap is passed
  // every later call fails as well.
  bool count() { return ++parts_ <= max_parts_; }

  std::optional<ComplexSelector> complex(int depth) {
    ComplexSelector out;
    Counts counts;
    out.compounds.emplace_back();
    if (!compound(out.compounds.back(), counts, depth)) {
      return std::nullopt;
    }
    while (true) {
      // A blank between compounds is itself the descendant combinator. skip_blank reports whether
      // one was there, so "a b" reads as two compounds while "a!b" is rejected.
      const bool space = cur_.skip_blank();
      const char c = cur_.peek();
      Combinator combinator = Combinator::Descendant;
      if (c == '>' || c == '+' || c == '~') {
        cur_.consume(c);
        cur_.skip_blank();
        combinator = c == '>'   ? Combinator::Child
                     : c == '+' ? Combinator::NextSibling
                                : Combinator::LaterSibling;
      } else if (cur_.at_end() || c == ',' || c == ')') {
        // The selector ends at the end of the text, at a comma before the next alternative, or at
        // the ')' of a :not(). The counts of all its compounds become its specificity.
        out.specificity = counts.packed();
        return out;
      } else if (!space) {
        return std::nullopt;
      }
      // The check runs before a compound is added, so a selector holds at most 256 compounds.
      if (out.compounds.size() >= kMaxCompounds) {
        return std::nullopt;
      }
      out.combinators.push_back(combinator);
      out.compounds.emplace_back();
      if (!compound(out.compounds.back(), counts, depth)) {
        return std::nullopt;
      }
    }
  }

  // Reads a type or universal selector, then any run of id, class, attribute and pseudo-class
  // selectors. A compound with none of these, such as the empty one after "a >", fails.
  bool compound(CompoundSelector& out, Counts& counts, int depth) {
    bool any = false;
    if (cur_.peek() == '*' && cur_.peek(1) == '|') {
      cur_.skip(2); // any namespace: the same as none given
      // After "*|" a type or "*" must follow, so "*|.x" fails.
      if (cur_.peek() != '*' && !cur_.at_ident()) {
        return false;
      }
    }
    if (cur_.consume('*')) {
      any = true;
    } else if (auto type = cur_.ident()) {
      out.type = std::move(*type);
      ++counts.types;
      any = true;
    }
    if (cur_.peek() == '|') {
      return false; // a namespace prefix, which no @namespace rule declares here
    }
    // The type or universal selector counts as one part. A universal selector adds nothing to
    // specificity.
    if (any && !count()) {
      return false;
    }
    while (true) {
      // Only comments are skipped here, not blanks, because a blank ends the compound and is read
      // as a combinator.
      cur_.skip_comments();
      const char c = cur_.peek();
      if (c == '#' || c == '.') {
        cur_.consume(c);
        auto name = cur_.ident();
        if (!name) {
          return false;
        }
        if (c == '.') {
          out.classes.push_back(std::move(*name));
          ++counts.classes;
        } else {
          // No element can have two different ids, so a second, different id becomes a condition
          // that never matches. A repeated identical id is stored once but still adds to the id
          // count.
          if (out.id.empty()) {
            out.id = std::move(*name);
          } else if (out.id != *name) {
            out.conditions.emplace_back(StateSelector::Never);
          }
          ++counts.ids;
        }
      } else if (c == '[') {
        if (!attribute(out)) {
          return false;
        }
        // An attribute selector weighs as much as a class.
        ++counts.classes;
      } else if (c == ':') {
        if (!pseudo_class(out, counts, depth)) {
          return false;
        }
      } else {
        // Any other character ends the compound, which stands only if something was read.
        return any;
      }
      any = true;
      if (!count()) {
        return false;
      }
    }
  }

  bool attribute(CompoundSelector& out) {
    using Match = AttributeSelector::Match;
    cur_.consume('[');
    cur_.skip_blank();
    AttributeSelector a;
    // "*|" also accepts the name under any namespace prefix, and a bare "|" means no namespace. A
    // '|' followed by '=' is the |= operator and not a prefix, which is why peek(1) is checked.
    if (cur_.peek() == '*' && cur_.peek(1) == '|') {
      cur_.skip(2);
      a.any_namespace = true;
    } else if (cur_.peek() == '|' && cur_.peek(1) != '=') {
      cur_.skip(1); // no namespace, as a plain name
    }
    auto name = cur_.ident();
    // A name with a real prefix, like [xlink|href], fails here.
    if (!name || (cur_.peek() == '|' && cur_.peek(1) != '=')) {
      return false;
    }
    a.name = std::move(*name);
    cur_.skip_blank();
    // An immediate ']' leaves the match as Exists.
    if (!cur_.consume(']')) {
      const char c = cur_.peek();
      if (c == '=') {
        a.match = Match::Equals;
        cur_.skip(1);
      } else if (cur_.peek(1) == '=' &&
                 std::string_view("~|^$*").find(c) != std::string_view::npos) {
        a.match = c == '~'   ? Match::Includes
                  : c == '|' ? Match::DashMatch
                  : c == '^' ? Match::Prefix
                  : c == '$' ? Match::Suffix
                             : Match::Substring;
        cur_.skip(2);
      } else {
        return false;
      }
      cur_.skip_blank();
      auto value = cur_.peek() == '"' || cur_.peek() == '\'' ? cur_.string() : cur_.ident();
      if (!value) {
        return false;
      }
      a.value = std::move(*value);
      cur_.skip_blank();
      // An optional flag may follow the value: "i" compares without regard to ASCII case, and "s"
      // compares as written. Any other word rejects the selector.
      if (auto flag = cur_.ident()) {
        const std::string f = lower(*flag);
        if (f != "i" && f != "s") {
          return false;
        }
        a.ignore_case = f == "i";
        cur_.skip_blank();
      }
      if (!cur_.consume(']')) {
        return false;
      }
    }
    out.conditions.emplace_back(std::move(a));
    return true;
  }

  bool pseudo_class(CompoundSelector& out, Counts& counts, int depth) {
    cur_.consume(':');
    auto ident = cur_.ident(); // "::" (a pseudo-element) has none
    if (!ident) {
      return false;
    }
    const std::string name = lower(*ident);
    if (cur_.consume('(')) {
      return function(name, out, counts, depth);
    }
    // Each pseudo-class without arguments weighs as a class.
    ++counts.classes;
    struct Position {
      std::string_view name;
      bool of_type, first, last;
    };
    // Each entry becomes an nth of (0, 1) counted from the start, from the end, or both.
    // :only-child therefore becomes :first-child and :last-child together.
    static constexpr Position kPositions[] = {
        {"first-child", false, true, false}, {"last-child", false, false, true},
        {"only-child", false, true, true},   {"first-of-type", true, true, false},
        {"last-of-type", true, false, true}, {"only-of-type", true, true, true},
    };
    for (const Position& p : kPositions) {
      if (p.name == name) {
        if (p.first) {
          out.conditions.emplace_back(NthSelector{0, 1, p.of_type, false});
        }
        if (p.last) {
          out.conditions.emplace_back(NthSelector{0, 1, p.of_type, true});
        }
        return true;
      }
    }
    if (name == "root" || name == "scope") {
      out.conditions.emplace_back(StateSelector::Root);
    } else if (name == "empty") {
      out.conditions.emplace_back(StateSelector::Empty);
    } else if (name == "link") {
      out.conditions.emplace_back(StateSelector::Link);
    } else if (name == "visited") {
      // :visited is accepted but never matches, so rules using it parse and apply to nothing.
      out.conditions.emplace_back(StateSelector::Never);
    } else {
      return false; // :hover and the like: states a drawing on paper never has are not understood
    }
    return true;
  }

  // Handles functional pseudo-classes; the cursor is just past the '('.
  bool function(const std::string& name, CompoundSelector& out, Counts& counts, int depth) {
    if (name == "not") {
      // Each :not() level goes one call deeper, both in parsing and later in matching, so nesting
      // is capped at 16.
      if (depth + 1 > kMaxNesting) {
        return false;
      }
      auto alternatives = list(depth + 1);
      if (!alternatives || !cur_.consume(')')) {
        return false;
      }
      // :not() adds the specificity of its most specific alternative instead of a class, so
      // :not(#a, .b) weighs as one id.
      Specificity most = 0;
      for (const ComplexSelector& s : *alternatives) {
        most = std::max(most, s.specificity);
      }
      counts.add(most);
      out.conditions.emplace_back(NegationSelector{std::move(*alternatives)});
      return true;
    }
    // :lang() and the nth functions weigh one class each.
    ++counts.classes;
    if (name == "lang") {
      LanguageSelector lang;
      // Reads one or more language ranges, quoted or bare, separated by commas.
      do {
        cur_.skip_blank();
        auto range = cur_.peek() == '"' || cur_.peek() == '\'' ? cur_.string() : cur_.ident();
        if (!range) {
          return false;
        }
        lang.ranges.push_back(std::move(*range));
        cur_.skip_blank();
      } while (cur_.consume(','));
      if (!cur_.consume(')')) {
        return false;
      }
      out.conditions.emplace_back(std::move(lang));
      return true;
    }
    const bool of_type = name == "nth-of-type" || name == "nth-last-of-type";
    const bool from_end = name == "nth-last-child" || name == "nth-last-of-type";
    if (!of_type && !from_end && name != "nth-child") {
      return false;
    }
    // The argument is everything up to the first ')' and must be a bare an+b. A trailing "of S"
    // clause fails in parse_nth.
    const std::string_view rest = cur_.rest();
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) {
      return false;
    }
    auto nth = parse_nth(rest.substr(0, close));
    if (!nth) {
      return false;
    }
    // The cursor moves past the ')' only after the argument has parsed.
    cur_.skip(close + 1);
    nth->of_type = of_type;
    nth->from_end = from_end;
    out.conditions.emplace_back(*nth);
    return true;
  }

  CssCursor cur_;
  // Held by reference, so the cap applies across calls that share the counter.
  std::size_t& parts_;
  std::size_t max_parts_;
};

} // namespace

// Parsing starts at depth 0, where the list must end with the text.
std::optional<std::vector<ComplexSelector>>
parse_selector_list(std::string_view text, std::size_t& parts, std::size_t max_parts) {
  return Parser(text, parts, max_parts).list(0);
}

} // namespace plantora::importing
