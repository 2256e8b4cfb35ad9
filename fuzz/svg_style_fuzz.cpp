// Style sheets and style attributes applied to a small fixed document.
#include "importing/svg_style.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora::importing;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The fixed document gives selectors classes, ids, a data attribute, a language, a link and
  // nesting to match against.
  static const char* kDoc =
      R"(<svg><g class="a b" id="g" data-a="en-x y" xml:lang="en">)"
      R"(<circle/><rect class="a" id="r"/><a href="#g"><rect/></a></g><g/></svg>)";
  pugi::xml_document doc;
  doc.load_string(kDoc);
  pugi::xml_node rect = doc.child("svg").child("g").child("rect");
  // The same input also becomes the style attribute of the rect with class "a", the first rect
  // directly under the group.
  rect.append_attribute("style").set_value(text.c_str());

  StyleSheet sheet;
  sheet.add(text);
  // Rules are added first and then finished before any matching.
  sheet.finish();
  // The index must find every rule that matches.
  WorkBudget budget;
  MatchContext context{budget, {}};
  // Collects every element node, the svg root included.
  struct Elements : pugi::xml_tree_walker {
    std::vector<pugi::xml_node> all;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element) {
        all.push_back(n);
      }
      return true;
    }
  } elements;
  doc.traverse(elements);
  for (const pugi::xml_node& node : elements.all) {
    // The indexed lookup must give exactly the values that trying every rule gives, for every
    // element.
    const Specified fast = specified_values(node, sheet, context);
    const Specified full = specified_values_trying_every_rule(node, sheet, context);
    if (fast.values != full.values) {
      std::abort();
    }
  }
  (void)parse_declarations(text);
  return 0;
}
