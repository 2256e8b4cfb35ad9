// The rule index of style sheets: an element is offered only the rules its id, classes and name
// can match, and the cascade gives what trying every rule gives.
#include "importing/svg_style.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace plantora::importing {
namespace {

// Collects every element node of doc in depth-first document order; text, comment and other node
// kinds are skipped so callers see only what selectors can match.
std::vector<pugi::xml_node> elements_of(pugi::xml_document& doc) {
  std::vector<pugi::xml_node> out;
  struct Walker : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* out;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element)
        out->push_back(n);
      // Returning true keeps the walk going into every remaining node; false would stop the
      // traversal early.
      return true;
    }
  } walker;
  walker.out = &out;
  doc.traverse(walker);
  return out;
}

// A thousand class rules and a thousand id rules, of which the rect can match only ".c7" and
// "#i3", alongside rules for other names; the index must narrow them down to the four that apply.
TEST(SvgStyleIndex, OffersOnlyRulesTheSubjectCanMatch) {
  std::string css;
  for (int i = 0; i < 1000; ++i)
    css += ".c" + std::to_string(i) + " { fill: red } #i" + std::to_string(i) + " { fill: blue } ";
  css += "circle { stroke: red } g rect.c7 { stroke: blue } * { opacity: .5 } rect {}";
  StyleSheet sheet;
  sheet.add(css);
  sheet.finish();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<svg><g><rect id="i3" class="c7 x c7"/></g></svg>)"));
  const pugi::xml_node rect = doc.child("svg").child("g").child("rect");
  std::vector<std::uint32_t> offered;
  WorkBudget budget;
  // candidates writes the indices of the rules that may match rect into offered, in cascade order.
  sheet.candidates(rect, offered, budget);
  std::vector<std::string> selectors;
  // Rebuilds a short text for each offered rule: each compound's type, then #id, then only its
  // first class, with compounds joined by a space; "*" has an empty type and so gives "".
  for (const std::uint32_t i : offered) {
    std::string text;
    for (const auto& c : sheet.rules()[i].selector.compounds)
      text += (text.empty() ? "" : " ") + c.type + (c.id.empty() ? "" : "#" + c.id) +
              (c.classes.empty() ? "" : "." + c.classes[0]);
    selectors.push_back(text);
  }
  // In cascade order; the class named twice brings its rules once; "rect {}" declares nothing.
  EXPECT_EQ(selectors, (std::vector<std::string>{"", ".c7", "g rect.c7", "#i3"}));
}

// Fill: "#r" beats every "rect" from the fifty middle sheets. Stroke: both ".a" rules outrank
// "rect", and the later one gives blue. Stroke-width is declared only by the last sheet's "rect"
// rule.
TEST(SvgStyleIndex, StylesOfManySheetsKeepTheCascadeOrder) {
  // Specificity orders the rules of all sheets together; among equals the later one wins.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<svg><rect id="r" class="a"/></svg>)"));
  StyleSheet sheet;
  sheet.add("#r { fill: red } .a { stroke: red }");
  for (int i = 0; i < 50; ++i)
    sheet.add("rect { fill: lime; stroke: lime }");
  sheet.add(".a { stroke: blue } rect { stroke-width: 3 }");
  sheet.finish();
  WorkBudget budget;
  // The context carries the work budget into the matching calls.
  MatchContext context{budget, {}};
  const Specified s = specified_values(doc.child("svg").child("rect"), sheet, context);
  EXPECT_EQ(s[Property::Fill], "red");
  EXPECT_EQ(s[Property::Stroke], "blue");
  EXPECT_EQ(s[Property::StrokeWidth], "3");
}

// Gives the parent only when it is an element, so walks up from the svg root end there instead of
// reaching the document node.
pugi::xml_node parent_of(const pugi::xml_node& e) {
  const pugi::xml_node p = e.parent();
  return p.type() == pugi::node_element ? p : pugi::xml_node{};
}

// Steps back over text and comment siblings to the nearest earlier element sibling, or a null node
// when there is none.
pugi::xml_node previous_of(pugi::xml_node e) {
  for (e = e.previous_sibling(); e && e.type() != pugi::node_element; e = e.previous_sibling()) {
  }
  return e;
}

// Tries every way the combinators can be satisfied, each compound on its own: what the matcher's
// giving up early must agree with.
bool matches_by_backtracking(const ComplexSelector& s, std::size_t i, const pugi::xml_node& e,
                             MatchContext& context) {
  // Compound i is tested on its own, through a one-compound selector, before any combinator is
  // followed.
  ComplexSelector alone;
  alone.compounds = {s.compounds[i]};
  if (!selector_matches(alone, e, context)) {
    return false;
  }
  // Compound 0 is the leftmost, so once it matches, the whole chain is satisfied.
  if (i == 0) {
    return true;
  }
  // Starts one step from the given node; with repeat it keeps stepping, trying every ancestor or
  // every earlier sibling, and without it tries only the first step. It succeeds at the first node
  // where the rest of the chain matches.
  const auto any_of = [&](pugi::xml_node at, auto next, bool repeat) {
    for (at = next(at); at; at = repeat ? next(at) : pugi::xml_node{}) {
      if (matches_by_backtracking(s, i - 1, at, context)) {
        return true;
      }
    }
    return false;
  };
  // combinators[i - 1] joins compound i - 1 to compound i, so it decides where compound i - 1 is
  // looked for.
  switch (s.combinators[i - 1]) {
  case Combinator::Descendant:
    return any_of(e, parent_of, true);
  case Combinator::Child:
    return any_of(e, parent_of, false);
  case Combinator::NextSibling:
    return any_of(e, previous_of, false);
  case Combinator::LaterSibling:
    return any_of(e, previous_of, true);
  }
  // Reached only for a combinator value outside the four handled cases.
  return false;
}

// Random sheets over a small vocabulary, so that rules often match, against random documents:
// the index offers every rule that matches, and the matcher finds every match there is.
TEST(SvgStyleIndex, AgreesWithTryingEveryRule) {
  // A fixed seed makes every round, and any failure, the same on each run.
  std::mt19937 rng(20240611);
  // Uniform over 0 to n - 1; n must be at least 1.
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  // Two empty entries make a third of compounds start with no type.
  const char* types[] = {"", "", "rect", "g", "circle", "svg"};
  const char* names[] = {"a", "b", "c"};
  const char* props[] = {"fill", "stroke", "opacity", "stroke-width", "font-size"};
  const char* conditions[] = {"[data-a]",        "[data-a=a]",    "[data-a~=b]",
                              "[data-a|=b]",     "[data-a^=a]",   "[data-a$=c]",
                              "[data-a*=\" \"]", "[data-a=A i]",  ":first-child",
                              ":last-child",     ":only-child",   ":nth-child(2n+1)",
                              ":nth-of-type(2)", ":last-of-type", ":nth-last-child(-n+2)",
                              ":empty",          ":root",         ":lang(en)"};
  // The descendant combinator is listed twice, so it is picked twice as often as each of the
  // others.
  const char* combinators[] = {" ", " ", " > ", " + ", " ~ "};
  const auto simple_compound = [&] {
    std::string c = types[pick(6)];
    if (pick(3) == 0)
      c += std::string("#") + names[pick(3)];
    for (std::size_t k = pick(3); k > 0; --k)
      c += std::string(".") + names[pick(3)];
    // One compound in three gets one or two conditions; the rest get none.
    for (std::size_t k = pick(3) == 0 ? 1 + pick(2) : 0; k > 0; --k)
      c += conditions[pick(std::size(conditions))];
    // A compound that came out empty is written as "*", so the selector text stays valid.
    return c.empty() ? std::string("*") : c;
  };
  const char* light[] = {".a", ".b", "g", "rect", "*", "g.a"};
  const auto compound = [&] {
    if (pick(2) == 0)
      return std::string(light[pick(std::size(light))]); // chains of these often match
    std::string c = simple_compound();
    // One heavier compound in six gets a :not() of a single compound or of a two-compound chain.
    if (pick(6) == 0)
      c += ":not(" + simple_compound() + (pick(2) ? "" : " > " + simple_compound()) + ")";
    return c;
  };
  const auto attributes = [&] {
    std::string a;
    if (pick(2) == 0)
      a += std::string(" id=\"") + names[pick(3)] + "\"";
    if (pick(2) == 0) {
      a += " class=\"";
      for (std::size_t k = pick(4); k > 0; --k)
        a += std::string(names[pick(3)]) + (pick(2) ? " " : "\t");
      a += "\"";
    }
    if (pick(4) == 0)
      a += std::string(" style=\"") + props[pick(5)] + ": 9" + (pick(2) ? " !important\"" : "\"");
    const char* values[] = {"a", "a b", "b-c", "A", "abc"};
    if (pick(3) == 0)
      a += std::string(" data-a=\"") + values[pick(5)] + "\"";
    // "en-GB" should satisfy :lang(en) and "fr" should not.
    if (pick(8) == 0)
      a += pick(2) ? " xml:lang=\"en-GB\"" : " xml:lang=\"fr\"";
    return a;
  };
  // matched counts elements given any value; chains_matched counts pairs of an element and a rule
  // with two or more compounds that matches it.
  int matched = 0;
  int chains_matched = 0;
  for (int round = 0; round < 600; ++round) {
    std::string css;
    // 1 to 30 rules, each of 1 to 3 compounds. One in five gets a second selector in its list, and
    // each has 0 to 2 declarations, a quarter of them important.
    for (std::size_t r = 1 + pick(30); r > 0; --r) {
      for (std::size_t k = 1 + pick(3); k > 0; --k)
        css += compound() + (k > 1 ? combinators[pick(5)] : "");
      css += pick(5) == 0 ? ", " + compound() : "";
      css += " { ";
      for (std::size_t d = pick(3); d > 0; --d)
        css += std::string(props[pick(5)]) + ": " + std::to_string(r) +
               (pick(4) ? "; " : " !important; ");
      css += "}\n";
    }
    StyleSheet sheet;
    // The halfway cut can fall inside a rule; whatever the two adds keep, the indexed and the
    // every-rule paths both read the same sheet.
    sheet.add(css.substr(0, css.size() / 2));
    sheet.add(css.substr(css.size() / 2));
    sheet.finish();

    std::string xml = "<svg" + attributes() + ">";
    int open = 0;
    // 5 to 34 steps: two in five open a g (at most 8 deep), one in five closes one, and the rest
    // add a leaf. Three quarters of leaves are rect, the others svg:rect or circle.
    for (std::size_t n = 5 + pick(30); n > 0; --n) {
      // Deep enough that a chain's compounds can match at more than one ancestor.
      const std::size_t what = pick(5);
      if (what <= 1 && open < 8) {
        xml += "<g" + attributes() + ">";
        ++open;
      } else if (what == 2 && open > 0) {
        xml += "</g>";
        --open;
      } else {
        xml += std::string(pick(4)   ? "<rect"
                           : pick(2) ? "<svg:rect"
                                     : "<circle") +
               attributes() + "/>";
      }
    }
    // Closes every g still open, so the text is well formed.
    for (; open > 0; --open)
      xml += "</g>";
    xml += "</svg>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    WorkBudget budget;
    MatchContext context{budget, {}};
    for (const pugi::xml_node& e : elements_of(doc)) {
      const Specified fast = specified_values(e, sheet, context);
      const Specified full = specified_values_trying_every_rule(e, sheet, context);
      ASSERT_EQ(fast.values, full.values) << css << "\n" << xml;
      // A default Specified holds no values, so this counts the elements given at least one value.
      matched += fast.values != Specified{}.values;
      for (const StyleSheet::Rule& rule : sheet.rules()) {
        const bool found = selector_matches(rule.selector, e, context);
        const std::size_t last = rule.selector.compounds.size() - 1;
        // selector_matches must agree with the exhaustive search that starts from the rightmost
        // compound.
        ASSERT_EQ(found, matches_by_backtracking(rule.selector, last, e, context)) << css << "\n"
                                                                                   << xml;
        chains_matched += found && last > 0;
      }
    }
  }
  // Without enough matches the agreement above could hold merely because little ever matched.
  EXPECT_GT(matched, 500); // the rules did match, often
  EXPECT_GT(chains_matched, 200);
}

TEST(SvgSelectors, WhatIsUnderstood) {
  // A rule whose selector list holds one selector not understood is dropped whole.
  const std::pair<const char*, bool> cases[] = {
      {"rect", true},
      {"*|rect.a", true},
      {"svg|rect", false}, // no @namespace declares the prefix
      {"#-a", true},
      {"#1a", false},
      {".1a", false},
      {R"(.\31 a)", true},
      {"rect[width]", true},
      {R"([ a ~= "b" i ])", true},
      {"[a=1]", false}, // a number is no value
      {"[a=b c]", false},
      {"[a=b s]", true},
      {"[a=b x]", false},
      {"[xlink|href]", false},
      {"g > rect + rect ~ rect", true},
      {"g >> rect", false},
      {"> rect", false},
      {"rect >", false},
      {"rect*", false},
      {"rect:FIRST-CHILD", true},
      {"rect:nth-child(2n + 1)", true},
      {"rect:nth-child(- n+1)", false},
      {"rect:nth-child(2 n)", false},
      {"rect:nth-child(1.5)", false},
      {"rect:nth-child(2n+1 of .a)", false},
      {"rect:not(.a, g > rect)", true},
      {"rect:not()", false},
      {"rect:is(.a)", false},
      {"rect:hover", false},
      {"rect::before", false},
      {"rect:lang(en, \"fr\")", true},
      {"rect:lang()", false},
      {"a:link, a:visited, :root, :scope, g:empty", true},
      {".a, rect:hover", false},
      {".a,", false},
  };
  for (const auto& [text, understood] : cases) {
    std::size_t parts = 0;
    EXPECT_EQ(parse_selector_list(text, parts, 1000).has_value(), understood) << text;
  }
  // :not() nests, but not without end.
  std::string nested = "rect";
  // Sixteen nested :not() around ".a" are accepted; wrapping one more makes seventeen and is
  // refused.
  for (int i = 0; i < 16; ++i)
    nested += ":not(";
  nested += ".a" + std::string(16, ')');
  std::size_t parts = 0;
  EXPECT_TRUE(parse_selector_list(nested, parts, 1000));
  EXPECT_FALSE(parse_selector_list(":not(" + nested + ")", parts, 1000));
}

TEST(SvgSelectors, SpecificityCountsEachKindApart) {
  const auto specificity = [](const std::string& text) {
    std::size_t parts = 0;
    // The large limit lets the 2000-class selector parse; a refused selector gives a zero
    // specificity.
    const auto list = parse_selector_list(text, parts, 1u << 20);
    return list ? list->front().specificity : Specificity{};
  };
  std::string classes = "rect";
  for (int i = 0; i < 2000; ++i)
    classes += ".c";
  // 2000 classes still rank below one id, so the counts do not overflow into each other.
  EXPECT_GT(specificity("#a"), specificity(classes)); // no number of classes carries into ids
  // :not() takes the specificity of its most specific argument, here #a.
  EXPECT_EQ(specificity(":not(#a, .b) rect"), specificity("#a rect"));
  // An attribute condition, :first-child and :lang() each count as much as a class.
  EXPECT_EQ(specificity("[a]:first-child:lang(en)"), specificity(".a.b.c"));
  EXPECT_EQ(specificity("*"), Specificity{});
}

TEST(SvgStyleSheet, SelectorsShareOneBlock) {
  std::string css;
  for (int i = 0; i < 100; ++i)
    css += "g, ";
  // fill ends blue and stroke ends lime. stroke-width keeps 2 because -1 is rejected and overrides
  // nothing; the bogus fill-opacity is dropped.
  css += "rect { fill: red; fill: blue; stroke: red !important; stroke: lime !important;"
         " stroke-width: 2; stroke-width: -1; fill-opacity: bogus }";
  StyleSheet sheet;
  sheet.add(css);
  sheet.finish();
  // The 100 "g" selectors and "rect" give 101 rules.
  ASSERT_EQ(sheet.rules().size(), 101u);
  for (const StyleSheet::Rule& r : sheet.rules())
    EXPECT_EQ(r.block, sheet.rules().front().block);
  // The last valid declaration of each property and importance alone.
  const StyleSheet::Block& block = sheet.block_of(sheet.rules().front());
  EXPECT_EQ(block.normal, (std::vector<std::pair<Property, std::string>>{
                              {Property::Fill, "blue"}, {Property::StrokeWidth, "2"}}));
  EXPECT_EQ(block.important,
            (std::vector<std::pair<Property, std::string>>{{Property::Stroke, "lime"}}));

  // The same text, added to a sheet built with a limit of 100, marks the sheet as too large.
  StyleSheet small(100);
  small.add(css);
  EXPECT_TRUE(small.too_large());
}

} // namespace
} // namespace plantora::importing
