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

std::vector<pugi::xml_node> elements_of(pugi::xml_document& doc) {
  std::vector<pugi::xml_node> out;
  struct Walker : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* out;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element)
        out->push_back(n);
      return true;
    }
  } walker;
  walker.out = &out;
  doc.traverse(walker);
  return out;
}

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
  sheet.candidates(rect, offered, budget);
  std::vector<std::string> selectors;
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
  MatchContext context{budget, {}};
  const Specified s = specified_values(doc.child("svg").child("rect"), sheet, context);
  EXPECT_EQ(s[Property::Fill], "red");
  EXPECT_EQ(s[Property::Stroke], "blue");
  EXPECT_EQ(s[Property::StrokeWidth], "3");
}

// Random sheets over a small vocabulary, so that rules often match, against random documents.
TEST(SvgStyleIndex, AgreesWithTryingEveryRule) {
  std::mt19937 rng(20240611);
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const char* types[] = {"", "", "rect", "g", "circle", "svg"};
  const char* names[] = {"a", "b", "c"};
  const char* props[] = {"fill", "stroke", "opacity", "stroke-width", "font-size"};
  const auto compound = [&] {
    std::string c = types[pick(6)];
    if (pick(3) == 0)
      c += std::string("#") + names[pick(3)];
    for (std::size_t k = pick(3); k > 0; --k)
      c += std::string(".") + names[pick(3)];
    return c.empty() ? std::string("*") : c;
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
    return a;
  };
  int matched = 0;
  for (int round = 0; round < 200; ++round) {
    std::string css;
    for (std::size_t r = 1 + pick(30); r > 0; --r) {
      for (std::size_t k = 1 + pick(3); k > 0; --k)
        css += compound() + (k > 1 ? " " : "");
      css += pick(5) == 0 ? ", " + compound() : "";
      css += " { ";
      for (std::size_t d = pick(3); d > 0; --d)
        css += std::string(props[pick(5)]) + ": " + std::to_string(r) +
               (pick(4) ? "; " : " !important; ");
      css += "}\n";
    }
    StyleSheet sheet;
    sheet.add(css.substr(0, css.size() / 2));
    sheet.add(css.substr(css.size() / 2));
    sheet.finish();

    std::string xml = "<svg" + attributes() + ">";
    int open = 0;
    for (std::size_t n = 5 + pick(20); n > 0; --n) {
      const std::size_t what = pick(5);
      if (what == 0) {
        xml += "<g" + attributes() + ">";
        ++open;
      } else if (what == 1 && open > 0) {
        xml += "</g>";
        --open;
      } else {
        xml += std::string(pick(4)   ? "<rect"
                           : pick(2) ? "<svg:rect"
                                     : "<circle") +
               attributes() + "/>";
      }
    }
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
      matched += fast.values != Specified{}.values;
    }
  }
  EXPECT_GT(matched, 500); // the rules did match, often
}

} // namespace
} // namespace plantora::importing
