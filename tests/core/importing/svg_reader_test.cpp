// The reader's resolution of a document: styles and the cascade, references, viewports, what is
// not drawn, and the bounds on hostile input. Checked through the elements an import makes.
#include "importing/svg_import.hpp"
#include "importing/svg_reader.hpp"
#include "importing/svg_xml.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace plantora::importing {
namespace {

using drawing::Color;
using drawing::Element;
using drawing::Polygon;
using drawing::Rect;

std::string svg(std::string_view body, std::string_view root = R"~(width="800" height="600")~") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
         std::string(root) + ">" + std::string(body) + "</svg>";
}

std::vector<Element> elements(std::string_view text) {
  util::SequenceUuidSource uuids;
  auto r = import_svg_bytes(text, document::Floor("ground", "Ground"), uuids);
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(r->elements) : std::vector<Element>{};
}

std::vector<Color> fills(std::string_view text) {
  std::vector<Color> out;
  for (const Element& e : elements(text)) {
    out.push_back(e.style.fill.value_or(Color{1, 2, 3, 4}));
  }
  return out;
}

Rect rect_of(const Element& e) {
  return std::get<Rect>(e.shape.kind);
}

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kLime{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kNone{30, 30, 58, 200};

std::string read_fixture(std::string_view name) {
  std::ifstream in(std::string(PLANTORA_TEST_DIR "/fixtures/svg/") + std::string(name),
                   std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

TEST(SvgReaderStyle, CascadeOfAttributesSheetsAndStyle) {
  const std::string sheet = R"~(<style>/* rules */
      rect { fill: red }
      .a { fill: lime }
      #b { fill: blue }
      g.outer .inner { fill: #010203 }
      * { stroke-width: 7 }
      @media print { rect { fill: black } }
      rect:hover, rect > rect { fill: black }
      .imp { fill: blue !important }
    </style>)~";
  const auto f = fills(svg(sheet + R"~(
      <rect width="1" height="1" fill="blue"/>
      <rect class="x a" width="1" height="1"/>
      <rect id="b" class="a" width="1" height="1"/>
      <g class="outer"><g><rect class="inner" width="1" height="1"/></g></g>
      <g class="inner"><rect class="outer" width="1" height="1"/></g>
      <rect id="b" style="fill: lime" width="1" height="1"/>
      <rect class="imp" style="fill: lime" width="1" height="1"/>
      <rect class="imp" style="fill: red !important" width="1" height="1"/>
      <circle r="3"/>)~"));
  const std::vector<Color> expected = {
      kRed,           // a sheet rule beats the presentation attribute
      kLime,          // class over type
      kBlue,          // id over class (the second #b is not the first element with that id)
      {1, 2, 3, 255}, // descendant selector
      kRed,           // the descendant order matters
      kLime,          // the style attribute over the sheet
      kBlue,          // !important in the sheet over the style attribute
      kRed,           // !important in the style attribute over everything
      kBlack,         // no rule for circles: the initial black
  };
  EXPECT_EQ(f, expected);
  for (const Element& e : elements(svg(sheet + R"~(<rect width="1" height="1" stroke="red"/>)~"))) {
    EXPECT_EQ(e.style.stroke_width, 7.0f); // universal selector
  }
}

TEST(SvgReaderStyle, InheritanceOpacityAndCurrentColor) {
  const auto e = elements(svg(R"~(
      <g fill="red" stroke="blue" stroke-width="3" fill-opacity="0.5" color="lime" opacity="0.1">
        <rect width="1" height="1"/>
        <rect width="1" height="1" fill="currentColor" stroke="inherit"/>
        <g style="fill:none"><rect width="1" height="1" stroke="none"/></g>
        <rect width="1" height="1" fill="bogus" stroke-width="-1"/>
      </g>
      <rect width="1" height="1" fill="url(#missing) lime"/>
      <rect width="1" height="1" fill="url(#missing)"/>
      <rect width="1" height="1" stroke="red" stroke-width="0"/>
      <rect width="1" height="1" fill="red" fill-opacity="25%" stroke="red" stroke-width="2mm"/>)~"));
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0].style.fill, (Color{255, 0, 0, 127})); // group opacity does not reach it
  EXPECT_EQ(e[0].style.stroke, kBlue);
  EXPECT_EQ(e[0].style.stroke_width, 3.0f);
  EXPECT_EQ(e[1].style.fill, (Color{0, 255, 0, 127}));
  EXPECT_EQ(e[1].style.stroke, kBlue);
  EXPECT_EQ(e[2].style.fill, kNone);
  EXPECT_EQ(e[2].style.stroke, (Color{74, 74, 122, 255}));
  EXPECT_EQ(e[2].style.stroke_width, 1.0f);
  EXPECT_EQ(e[3].style.fill, (Color{255, 0, 0, 127})); // a bad value keeps the inherited one
  EXPECT_EQ(e[3].style.stroke_width, 3.0f);
  EXPECT_EQ(e[4].style.fill, kLime); // the fallback of a missing reference
  EXPECT_EQ(e[5].style.fill, kNone);
  EXPECT_EQ(e[6].style.stroke_width, 1.0f); // a zero width is no stroke
  EXPECT_EQ(e[7].style.fill, (Color{255, 0, 0, 63}));
  EXPECT_FLOAT_EQ(e[7].style.stroke_width, static_cast<float>(2 * 96 / 25.4));
}

TEST(SvgReaderStructure, UseSymbolAndNestedSvg) {
  const auto e = elements(svg(R"~(
      <defs>
        <rect id="r" width="10" height="10"/>
        <symbol id="s" viewBox="0 0 10 10"><rect width="10" height="5"/></symbol>
      </defs>
      <use href="#r" x="100" y="50" fill="red"/>
      <use xlink:href="#r" transform="translate(1000,0)"/>
      <use href="#s" x="200" width="40" height="40"/>
      <use href="#s"/>
      <use href="#nothing"/>
      <use href="other.svg#r"/>
      <svg x="300" y="300" width="100" height="50" viewBox="0 0 10 10">
        <rect width="10" height="10"/>
      </svg>
      <svg x="10" y="10"><rect width="50%" height="10"/></svg>)~"));
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(rect_of(e[0]), (Rect{100, 50, 10, 10}));
  EXPECT_EQ(e[0].style.fill, kRed); // styles are inherited from the use
  EXPECT_EQ(rect_of(e[1]), (Rect{1000, 0, 10, 10}));
  EXPECT_EQ(rect_of(e[2]), (Rect{200, 0, 40, 20}));
  EXPECT_EQ(rect_of(e[3]), (Rect{100, 0, 600, 300})); // 100% of the 800 x 600 viewport, meet
  // A nested viewport: 10 x 10 into 100 x 50, centred by meet.
  EXPECT_EQ(rect_of(e[4]), (Rect{325, 300, 50, 50}));
  EXPECT_EQ(rect_of(e[5]), (Rect{10, 10, 400, 10}));
}

TEST(SvgReaderStructure, RootViewBoxMapsIntoTheDocumentSize) {
  const auto e = elements(svg(R"~(<rect x="10" y="20" width="100" height="50"/>)~",
                              R"~(width="2in" height="96" viewBox="10 20 100 50")~"));
  ASSERT_EQ(e.size(), 1u);
  // 100 x 50 into 192 x 96 is a scale of 1.92, at the top-left after the offset is removed.
  EXPECT_EQ(rect_of(e[0]), (Rect{0, 0, 192, 96}));
  const auto sliced = elements(svg(R"~(<rect width="100" height="100"/>)~",
                                   R"~(width="200" height="100" viewBox="0 0 100 100"
                                      preserveAspectRatio="xMaxYMax")~"));
  EXPECT_EQ(rect_of(sliced[0]), (Rect{100, 0, 100, 100}));
}

TEST(SvgReaderStructure, UndrawnSubtrees) {
  const auto e = elements(svg(R"~(
      <defs><rect width="1" height="1"/></defs>
      <clipPath><rect width="1" height="1"/></clipPath>
      <mask><rect width="1" height="1"/></mask>
      <pattern><rect width="1" height="1"/></pattern>
      <marker><rect width="1" height="1"/></marker>
      <symbol><rect width="1" height="1"/></symbol>
      <g display="none"><rect width="1" height="1"/></g>
      <g style="display:none"><rect width="1" height="1"/></g>
      <unknown><rect width="1" height="1"/></unknown>
      <foo:g xmlns:foo="urn:x"><rect width="1" height="1"/></foo:g>
      <rect width="0" height="1"/><rect height="5"/><circle r="0"/><ellipse rx="-1" ry="-1"/>
      <g visibility="hidden"><rect id="seen" width="2" height="2"/></g>
      <svg:rect xmlns:svg="http://www.w3.org/2000/svg" width="3" height="3"/>
      <switch><rect width="4" height="4"/><rect width="5" height="5"/></switch>)~"));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(rect_of(e[0]).width, 2.0f); // hidden is still imported
  EXPECT_EQ(rect_of(e[1]).width, 3.0f);
  EXPECT_EQ(rect_of(e[2]).width, 4.0f); // a switch draws its first child
}

TEST(SvgReaderStructure, BasicShapeOutlines) {
  const auto e = elements(svg(R"~(
      <circle cx="50" cy="50" r="10"/>
      <ellipse cx="0" cy="0" rx="20" ry="10"/>
      <rect width="100" height="50" rx="10"/>
      <polygon points="0,0 10,0 10,10 5"/>
      <rect x="10%" y="50%" width="25%" height="10%"/>)~"));
  ASSERT_EQ(e.size(), 5u);
  // A circle: four quarter curves, the fifth point back at the first.
  EXPECT_EQ(std::get<Polygon>(e[0].shape.kind).points,
            (std::vector<drawing::Point2>{{60, 50}, {50, 60}, {40, 50}, {50, 40}, {60, 50}}));
  EXPECT_EQ(std::get<Polygon>(e[1].shape.kind).points.size(), 5u);
  // Rounded corners: four lines and four arcs.
  EXPECT_EQ(std::get<Polygon>(e[2].shape.kind).points.size(), 9u);
  EXPECT_EQ(std::get<Polygon>(e[3].shape.kind).points.size(), 3u); // the odd coordinate is dropped
  EXPECT_EQ(rect_of(e[4]), (Rect{80, 300, 200, 60}));
}

TEST(SvgReaderLimits, CyclesDepthAndSize) {
  // A use that leads back to an ancestor is skipped; the rest is drawn.
  const auto cyc = elements(svg(R"~(
      <g id="a"><rect width="1" height="1"/><use href="#b"/></g>
      <g id="b"><use href="#a"/></g>
      <use id="self" href="#self"/>)~"));
  EXPECT_EQ(cyc.size(), 2u); // a's rect, in a and through b

  std::string deep;
  for (int i = 0; i < 300; ++i) {
    deep += "<g>";
  }
  deep += R"~(<rect width="1" height="1"/>)~";
  for (int i = 0; i < 300; ++i) {
    deep += "</g>";
  }
  EXPECT_TRUE(elements(svg(deep + R"~(<rect width="2" height="2"/>)~")).size() == 1u);

  // Ten levels of ten uses each would be 10^10 rectangles.
  std::string laughs = R"~(<defs><rect id="l0" width="1" height="1"/>)~";
  for (int level = 1; level <= 10; ++level) {
    laughs += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) {
      laughs += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    }
    laughs += "</g>";
  }
  laughs += R"~(</defs><use href="#l10"/>)~";
  util::SequenceUuidSource uuids;
  const auto r = import_svg_bytes(svg(laughs), document::Floor("g", "G"), uuids);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to parse SVG: drawing too large");

  SvgReadLimits small;
  small.max_points = 9;
  EXPECT_TRUE(read_svg(svg(R"~(<path d="M0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8"/>)~"), small));
  EXPECT_EQ(
      read_svg(svg(R"~(<path d="M0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9"/>)~"), small).error(),
      "drawing too large");
  small.max_nodes = 2;
  EXPECT_EQ(
      read_svg(svg(R"~(<g><rect width="1" height="1"/><rect width="1" height="1"/></g>)~"), small)
          .error(),
      "drawing too large");
}

TEST(SvgReaderLimits, UseCopiesCountBeforeTheyDraw) {
  // Ten copies of ten elements that draw nothing: 143 elements walked, none drawn.
  const std::string doc = svg(R"~(<defs><g id="a">
      <rect/><rect width="1" height="1" display="none"/><desc/><path d=""/><circle r="0"/>
      <g transform="scale(0)"><rect width="1" height="1"/></g><text>x</text><use href="#none"/>
      <switch><title/><desc/></switch><polygon points="1"/></g>
      <g id="b"><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/>
        <use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/></g>
      </defs><use href="#b"/>)~");
  SvgReadLimits limits;
  limits.max_nodes = 143;
  EXPECT_TRUE(read_svg(doc, limits));
  limits.max_nodes = 142;
  EXPECT_EQ(read_svg(doc, limits).error(), "drawing too large");
}

std::string repeated(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// Each pair: a drawing whose style sheet, structure or <use> copies ask for work far beyond its
// size, and a smaller one of the same shape that stays within the budget.
TEST(SvgReaderLimits, WorkPastTheBudgetIsDrawingTooLarge) {
  const auto rules_times_rects = [](int rules, int rects) {
    return svg("<style>" + repeated("rect{fill:red}", rules) + "</style>" +
               repeated(R"(<rect width="1" height="1"/>)", rects));
  };
  const auto descendants = [](int rules, int depth) {
    return svg("<style>" + repeated("q rect{fill:red}", rules) + "</style>" +
               repeated("<g>", depth) + repeated(R"(<rect width="1" height="1"/>)", 300) +
               repeated("</g>", depth));
  };
  const auto copies = [](int attributes) {
    std::string attrs;
    for (int i = 0; i < attributes; ++i)
      attrs += " a" + std::to_string(i) + "=\"\"";
    std::string s = "<defs><rect id=\"l0\" width=\"1\" height=\"1\"" + attrs + "/>";
    for (int level = 1; level <= 3; ++level)
      s += "<g id=\"l" + std::to_string(level) + "\">" +
           repeated("<use href=\"#l" + std::to_string(level - 1) + "\"/>", 10) + "</g>";
    return svg(s + "</defs><use href=\"#l3\"/>");
  };
  SvgReadLimits limits;
  limits.max_nodes = 10'000; // a budget of 160,000 to 1,280,000 steps
  const std::pair<std::string, std::string> cases[] = {
      {rules_times_rects(1'000, 600), rules_times_rects(30, 600)},
      {descendants(50, 100), descendants(2, 100)},
      {copies(2'000), copies(20)},
  };
  for (const auto& [hostile, fine] : cases) {
    EXPECT_EQ(read_svg(hostile, limits).error(), "drawing too large") << hostile.substr(0, 200);
    EXPECT_TRUE(read_svg(fine, limits)) << fine.substr(0, 200);
  }
  // Positions among many siblings are counted once, and earlier siblings scanned once, not once
  // per sibling.
  EXPECT_TRUE(read_svg(svg("<style>rect:nth-child(2n){fill:red} rect:nth-last-of-type(3){fill:blue}"
                           " circle ~ rect{stroke:red} .a ~ .b ~ rect{stroke:blue}</style><g>" +
                           repeated(R"(<rect width="1" height="1" class="b"/>)", 5'000) + "</g>"),
                       limits));
}

TEST(SvgReaderLimits, ElementsPastTheCapAreRefusedWhileRead) {
  SvgReadLimits limits;
  limits.max_nodes = 1'000;
  // Never walked, still counted: the root and 998 more make the cap.
  EXPECT_TRUE(read_svg(svg("<defs>" + repeated("<g/>", 998) + "</defs>"), limits));
  EXPECT_EQ(read_svg(svg("<defs>" + repeated("<g/>", 999) + "</defs>"), limits).error(),
            "drawing too large");
  // The tree stops growing at its allowance (here 320 KB): pugixml never builds the rest.
  std::string text = svg(repeated("<g/>", 200'000));
  pugi::xml_document doc;
  EXPECT_EQ(parse_svg_xml(text, doc, limits.tree_bytes()).error(), "drawing too large");
  text = svg(repeated("<g/>", 200'000));
  EXPECT_TRUE(parse_svg_xml(text, doc, 64u << 20));
  // Selectors count against the cap too.
  EXPECT_EQ(
      read_svg(svg("<style>" + repeated("g,", 1'000) + "g{fill:red}</style>"), limits).error(),
      "drawing too large");
}

TEST(SvgReaderStructure, Utf16DocumentsAreRead) {
  // The buffer a UTF-16 file is converted into has an allowance of its own, apart from the tree.
  const std::string utf8 = svg(repeated(R"(<rect width="1" height="1" fill="lime"/>)", 2'000));
  std::string utf16 = "\xFF\xFE";
  for (const char c : utf8) {
    utf16 += c;
    utf16 += '\0';
  }
  SvgReadLimits limits;
  limits.max_nodes = 2'100;
  util::SequenceUuidSource uuids;
  const auto r = import_svg_bytes(utf16, document::Floor("g", "G"), uuids, limits);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->elements.size(), 2'000u);
  EXPECT_EQ(r->elements.back().style.fill, kLime);
}

TEST(SvgReaderLimits, NoEntityExpansionAndNothingOutside) {
  const auto e = elements(R"~(<?xml version="1.0"?>
      <!DOCTYPE svg [ <!ENTITY r "<rect width='5' height='5'/>">
                      <!ENTITY ext SYSTEM "file:///etc/passwd"> ]>
      <svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">&r;&ext;
        <style>@import url(evil.css);</style>
        <image href="file:///etc/passwd" width="5" height="5"/>
        <use href="file:///tmp/x.svg#r"/>
      </svg>)~");
  EXPECT_TRUE(e.empty());
}

TEST(SvgReaderFixtures, FeatureFixtures) {
  // One file per feature group, written by hand, with what an import of each gives.
  struct Case {
    const char* file;
    std::size_t elements;
  };
  for (const Case c : {Case{"features/stylesheet.svg", 4}, Case{"features/use_symbol.svg", 4},
                       Case{"features/units_viewbox.svg", 3}}) {
    SCOPED_TRACE(c.file);
    const std::string text = read_fixture(c.file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(elements(text).size(), c.elements);
  }
}

// Inkscape saved the same drawings twice: as written, and with every object turned into a path
// (its own path data) or as its own SVG with editor namespaces. Each pair imports alike.
TEST(SvgReaderFixtures, InkscapeDrawingsImportAlike) {
  const std::pair<const char*, const char*> pairs[] = {
      {"inkscape/styled_plain.svg", "inkscape/styled_paths.svg"},
      {"inkscape/layers_plain.svg", "inkscape/layers_inkscape.svg"},
  };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a);
    const auto ea = elements(read_fixture(a));
    const auto eb = elements(read_fixture(b));
    ASSERT_EQ(ea.size(), eb.size());
    for (std::size_t i = 0; i < ea.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ea[i].id, eb[i].id);
      EXPECT_EQ(ea[i].style, eb[i].style);
      EXPECT_EQ(ea[i].shape.kind.index(), eb[i].shape.kind.index());
      const auto ba = ea[i].shape.bounding_box();
      const auto bb = eb[i].shape.bounding_box();
      EXPECT_NEAR(ba.min.x, bb.min.x, 1e-3);
      EXPECT_NEAR(ba.min.y, bb.min.y, 1e-3);
      EXPECT_NEAR(ba.max.x, bb.max.x, 1e-3);
      EXPECT_NEAR(ba.max.y, bb.max.y, 1e-3);
    }
  }
}

TEST(SvgReaderFixtures, InkscapeLayersInMillimetres) {
  util::SequenceUuidSource uuids;
  const auto r = import_svg_bytes(read_fixture("inkscape/layers_inkscape.svg"),
                                  document::Floor("g", "G"), uuids);
  ASSERT_TRUE(r) << r.error();
  const double mm = 96 / 25.4;
  EXPECT_FLOAT_EQ(r->viewbox_width, static_cast<float>(210 * mm));
  EXPECT_FLOAT_EQ(r->viewbox_height, static_cast<float>(148 * mm));
  const auto& e = r->elements;
  ASSERT_EQ(e.size(), 6u);
  const auto near_rect = [&](const Element& el, Rect want) {
    const Rect got = rect_of(el);
    EXPECT_NEAR(got.x, want.x * mm, 1e-3);
    EXPECT_NEAR(got.y, want.y * mm, 1e-3);
    EXPECT_NEAR(got.width, want.width * mm, 1e-3);
    EXPECT_NEAR(got.height, want.height * mm, 1e-3);
  };
  near_rect(e[0], {10, 10, 60, 40});
  EXPECT_EQ(e[1].style.fill, (Color{0xbd, 0xb2, 0xff, 127}));
  EXPECT_EQ(std::get<Polygon>(e[2].shape.kind).points.size(), 6u); // the L-shaped hall
  near_rect(e[3], {130, 70, 20, 30});                              // the rotated layer
  EXPECT_EQ(e[3].id, "room_4");
  EXPECT_EQ(e[4].name, "Wall");
  EXPECT_FLOAT_EQ(e[4].style.stroke_width, 1.5f); // in the path's own units
  EXPECT_EQ(e[5].name, "Wall");
}

} // namespace
} // namespace plantora::importing
