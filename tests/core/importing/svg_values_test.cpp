// Attribute values: transform lists, colours, lengths and the document size rule.
#include "importing/svg_color.hpp"
#include "importing/svg_number.hpp"
#include "importing/svg_reader.hpp"
#include "importing/svg_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace plantora::importing {
namespace {

// Checks the six coefficients apart, so a failure names the one that differs.
void expect_near(const Transform& t, const Transform& u) {
  EXPECT_NEAR(t.a, u.a, 1e-9);
  EXPECT_NEAR(t.b, u.b, 1e-9);
  EXPECT_NEAR(t.c, u.c, 1e-9);
  EXPECT_NEAR(t.d, u.d, 1e-9);
  EXPECT_NEAR(t.e, u.e, 1e-9);
  EXPECT_NEAR(t.f, u.f, 1e-9);
}

TEST(SvgTransform, EachFunctionAndLists) {
  // cos 45° and sin 45° both equal sqrt(0.5).
  const double r = std::sqrt(0.5);
  struct Case {
    const char* text;
    Transform expected;
  };
  // rotate(90 10 10) is translate(10,10) rotate(90) translate(-10,-10), so e = 10 - (0*10 - 1*10)
  // = 20 and f = 10 - (1*10 + 0*10) = 0. scale(2),translate(10,0) maps x to 2(x + 10), giving e =
  // 20.
  const Case cases[] = {
      {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"translate(5,-6)", {1, 0, 0, 1, 5, -6}},
      {"scale(2)", {2, 0, 0, 2, 0, 0}},
      {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
      {"rotate(45)", {r, r, -r, r, 0, 0}},
      {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},
      {"skewX(45)", {1, 0, 1, 1, 0, 0}},
      {"skewY(45)", {1, 1, 0, 1, 0, 0}},
      // Applied right to left to a point: scale first, then translate.
      {"translate(10,0) scale(2)", {2, 0, 0, 2, 10, 0}},
      {"scale(2),translate(10,0)", {2, 0, 0, 2, 20, 0}},
      {"  translate ( 1 , 2 )  ", {1, 0, 0, 1, 1, 2}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = parse_transform(c.text);
    ASSERT_TRUE(t);
    expect_near(*t, c.expected);
  }
  // Refused: an unclosed list, rotate with two arguments, scale with none, matrix with five, an
  // unknown function, trailing text and an empty argument.
  for (const char* bad : {"translate(1,2", "rotate(1 2)", "scale()", "matrix(1 2 3 4 5)", "turn(5)",
                          "translate(1) x", "translate(1,,2)"}) {
    EXPECT_FALSE(parse_transform(bad)) << bad;
  }
}

TEST(SvgColor, Forms) {
  struct Case {
    const char* text;
    Rgb rgb;
    double alpha;
  };
  // #ff000080 gives alpha 0x80/255 = 128/255. 50% of 255 is 127.5, which becomes 128. Channels
  // outside 0 to 255 are clamped, so 300 gives 255 and -5 gives 0.
  const Case cases[] = {
      {"red", {255, 0, 0}, 1},
      {"CornflowerBlue", {100, 149, 237}, 1},
      {"#abc", {0xaa, 0xbb, 0xcc}, 1},
      {"#A0B1C2", {0xa0, 0xb1, 0xc2}, 1},
      {"#ff000080", {255, 0, 0}, 128.0 / 255.0},
      {"rgb(1, 2, 3)", {1, 2, 3}, 1},
      {"rgb(100%, 50%, 0%)", {255, 128, 0}, 1},
      {"rgba(10,20,30,0.25)", {10, 20, 30}, 0.25},
      {"rgb(300 -5 7 / 50%)", {255, 0, 7}, 0.5},
      {" transparent ", {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto col = parse_color(c.text);
    ASSERT_TRUE(col);
    EXPECT_EQ(col->rgb, c.rgb);
    EXPECT_DOUBLE_EQ(col->alpha, c.alpha);
  }
  // Refused: empty text, two hex digits, a non-hex digit, two channels, hsl(), an unknown name and
  // an unclosed rgb().
  for (const char* bad :
       {"", "#12", "#ggg", "rgb(1,2)", "hsl(1,2%,3%)", "notacolour", "rgb(1,2,3"}) {
    EXPECT_FALSE(parse_color(bad)) << bad;
  }
}

TEST(SvgLength, UnitsAt96PerInch) {
  struct Case {
    const char* text;
    double user;
  };
  // From the cases, em resolves to 20, ex to half of that, and percentages against 200.
  const LengthContext ctx{20.0, 200.0};
  // At 96 per inch: 3pt = 3 * 96/72 = 4, 1pc = 16 and 25.4mm = 96.
  const Case cases[] = {{"12", 12},     {"12px", 12},   {"3pt", 4},  {"1pc", 16},
                        {"25.4mm", 96}, {"2.54cm", 96}, {"1in", 96}, {"2em", 40},
                        {"2ex", 20},    {"50%", 100},   {"1e1", 10}, {" 5 ", 5}};
  for (const Case& c : cases) {
    const auto len = parse_length(c.text);
    ASSERT_TRUE(len) << c.text;
    EXPECT_NEAR(to_user_units(*len, ctx), c.user, 1e-9) << c.text;
  }
  // Refused: a unit without a number, a space before the unit, an upper-case unit, an unknown unit
  // and a doubled sign.
  for (const char* bad : {"", "px", "5 px", "5PX", "5km", "--5"}) {
    EXPECT_FALSE(parse_length(bad)) << bad;
  }
}

TEST(SvgDocumentSize, Rule) {
  struct Case {
    std::optional<std::string_view> w, h, box;
    SvgSize size;
  };
  // Percentages and unreadable sizes count as absent, and an absent size falls back to the view
  // box, then to 100. From the last case, 2em is 16 per em, giving 32; the view box's width of -1
  // gives it no area, so the height becomes 100.
  const Case cases[] = {
      {"800", "500", std::nullopt, {800, 500}},
      {"210mm", "1in", "0 0 1 1", {210 * 96 / 25.4, 96}},
      {std::nullopt, std::nullopt, "0 0 320 240", {320, 240}},
      {"50%", "100%", "10 10 320 240", {320, 240}},
      {"400", std::nullopt, "0 0 320 240", {400, 240}},
      {std::nullopt, std::nullopt, std::nullopt, {100, 100}},
      {"50%", std::nullopt, std::nullopt, {100, 100}},
      {"2em", "bad", "0 0 -1 5", {32, 100}}, // a view box without area counts as none
  };
  for (const Case& c : cases) {
    const SvgSize s = svg_document_size(c.w, c.h, c.box);
    EXPECT_NEAR(s.width, c.size.width, 1e-9);
    EXPECT_NEAR(s.height, c.size.height, 1e-9);
  }
  // The whole-text form reads the root element's attributes and accepts a comma-separated view
  // box.
  const auto whole = svg_document_size(std::string_view(
      R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0,64,32"/>)"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, (SvgSize{64, 32}));
  // A width of "nan" counts as absent and falls back to 100.
  EXPECT_EQ(svg_document_size(std::string_view(R"(<svg width="nan" height="1"/>)")),
            (SvgSize{100, 1}));
  // An out-of-range width gives an error rather than a size.
  EXPECT_EQ(svg_document_size(std::string_view(R"(<svg width="1e999" height="1"/>)")).error(),
            "invalid document size");
}

TEST(SvgViewBox, PreserveAspectRatio) {
  const ViewBox box{10, 20, 100, 50};
  struct Case {
    const char* par;
    Transform expected;
  };
  // Into 400 x 400: meet scales by 4 (free height 200), slice by 8 (overflow width 400).
  const Case cases[] = {
      {"", {4, 0, 0, 4, -40, -80 + 100}},          {"xMidYMid meet", {4, 0, 0, 4, -40, 20}},
      {"xMinYMin", {4, 0, 0, 4, -40, -80}},        {"xMaxYMax meet", {4, 0, 0, 4, -40, 120}},
      {"xMinYMid slice", {8, 0, 0, 8, -80, -160}}, {"xMidYMid slice", {8, 0, 0, 8, -280, -160}},
      {"none", {4, 0, 0, 8, -40, -160}},           {"defer xMinYMin", {4, 0, 0, 4, -40, -80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.par);
    expect_near(view_box_transform(box, c.par, 400, 400), c.expected);
  }
  // Refused: three numbers, a zero height and five numbers.
  EXPECT_FALSE(parse_view_box("0 0 10"));
  EXPECT_FALSE(parse_view_box("0 0 10 0"));
  EXPECT_FALSE(parse_view_box("0 0 10 10 10"));
}

} // namespace
} // namespace plantora::importing
