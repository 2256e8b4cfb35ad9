// Replays the SVG fuzzing corpora (inputs worth keeping, crashes once found) with the fuzzers'
// own checks.
#include "importing/svg_color.hpp"
#include "importing/svg_import.hpp"
#include "importing/svg_number.hpp"
#include "importing/svg_path_data.hpp"
#include "importing/svg_reader.hpp"
#include "importing/svg_style.hpp"
#include "importing/svg_transform.hpp"

#include "support/corpus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace plantora::importing {
namespace {

using plantora::testing::for_each_corpus_input;

// Each input is parsed with a budget of 4096 points. The segment kinds and the flat point list
// must stay in step, and any non-empty result must open with a move.
TEST(SvgCorpus, PathData) {
  for_each_corpus_input("svg_path", [](const std::string& text) {
    PathBuilder builder(4096);
    parse_path_data(text, builder);
    const PathData d = builder.finish();
    std::size_t points = 0;
    for (const SegmentKind k : d.kinds) {
      // Summing the points each kind takes must give exactly d.points.size(). For example M 1 + L
      // 1 + C 3 makes 5.
      points += static_cast<std::size_t>(segment_points(k));
    }
    EXPECT_EQ(points, d.points.size());
    if (!d.kinds.empty()) {
      EXPECT_EQ(d.kinds.front(), SegmentKind::MoveTo);
    }
  });
}

TEST(SvgCorpus, TransformsAndValues) {
  // The same text goes to every value parser and most results are discarded. Only an accepted
  // colour is checked, and its alpha must lie in 0..1; only an accepted viewBox is checked, and
  // its width must be positive.
  for_each_corpus_input("svg_transform", [](const std::string& text) {
    (void)parse_transform(text);
    (void)parse_length(text);
    if (const auto c = parse_color(text)) {
      EXPECT_TRUE(c->alpha >= 0.0 && c->alpha <= 1.0);
    }
    if (const auto box = parse_view_box(text)) {
      EXPECT_GT(box->width, 0.0);
      (void)view_box_transform(*box, text, 100.0, 50.0);
    }
  });
}

TEST(SvgCorpus, Styles) {
  for_each_corpus_input("svg_style", [](const std::string& text) {
    pugi::xml_document doc;
    // The fixed tree gives corpus selectors classes, ids, a data attribute, a language, a link and
    // an empty sibling to match. The text is also set as the style attribute of the first rect
    // inside the first g.
    doc.load_string(R"~(<svg><g class="a b" id="g" data-a="en-x y" xml:lang="en">)~"
                    R"~(<circle/><rect class="a" id="r"/><a href="#g"><rect/></a></g><g/></svg>)~");
    pugi::xml_node rect = doc.child("svg").child("g").child("rect");
    rect.append_attribute("style").set_value(text.c_str());
    StyleSheet sheet;
    sheet.add(text);
    sheet.finish();
    WorkBudget budget;
    MatchContext context{budget, {}};
    // On every element, the fast matcher and the one that tries every rule must give equal values.
    // The sheet is finished before any match.
    for (const pugi::xpath_node& n : doc.select_nodes("//*")) {
      EXPECT_EQ(specified_values(n.node(), sheet, context).values,
                specified_values_trying_every_rule(n.node(), sheet, context).values);
    }
    (void)parse_declarations(text);
  });
}

TEST(SvgCorpus, Documents) {
  for_each_corpus_input("svg", [](const std::string& text) {
    SvgReadLimits limits;
    // A failure must carry the parse prefix. A success must give a finite, positive viewbox, and
    // finite bounds and stroke width for every element.
    limits.max_nodes = 20'000;
    limits.max_points = 200'000;
    util::SequenceUuidSource uuids;
    const auto r = import_svg_bytes(text, document::Floor("g", "G"), uuids, limits);
    if (!r) {
      EXPECT_TRUE(r.error().starts_with("Failed to parse SVG: ")) << r.error();
      return;
    }
    EXPECT_TRUE(std::isfinite(r->viewbox_width) && r->viewbox_width > 0.0f);
    EXPECT_TRUE(std::isfinite(r->viewbox_height) && r->viewbox_height > 0.0f);
    for (const drawing::Element& e : r->elements) {
      const auto box = e.shape.bounding_box();
      EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.min.y) &&
                  std::isfinite(box.max.x) && std::isfinite(box.max.y))
          << e.id;
      EXPECT_TRUE(std::isfinite(e.style.stroke_width));
    }
  });
}

} // namespace
} // namespace plantora::importing
