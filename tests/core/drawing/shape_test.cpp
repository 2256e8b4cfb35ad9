/*
 * Tests the geometry of shapes and elements: bounding boxes, centres, point containment,
 * translation, rotated corners and equality. The cases aim at the edges of float arithmetic: NaN
 * coordinates, signed zeros, subnormals and values near the largest finite float. Boxes and
 * centres must match std::fmin, std::fmax and plain float sums to the bit wherever those give a
 * finite result, and must stay finite everywhere else. Translation saturates at the ends of the
 * float range instead of reaching infinity.
 */
#include "drawing/shape.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <math.h>
#include <numbers>

namespace plantora::drawing {
namespace {

// Quiet NaN used as a coordinate, rotation or width to check that comparisons and boxes skip it or
// reject it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Largest finite float; the polygon fold starts from it and -kMax, and it is the value at which
// overflowing results stop.
constexpr float kMax = std::numeric_limits<float>::max();

Path path(std::vector<PathSegment> segments) {
  return Path{std::move(segments)};
}

// A rect's box is (x, y) to (x + w, y + h) with no swap, so a negative width leaves min.x above
// max.x. A polygon folds each axis on its own from kMax and -kMax, skipping NaN, so an all-NaN
// axis keeps those start values. A path whose x values are all NaN gets the zero box on both axes,
// unlike a polygon. Curve control points count towards a path's box.
TEST(ShapeBoundingBox, ByKind) {
  struct Case {
    const char* what;
    Shape shape;
    BoundingBox box;
  };
  const Case cases[] = {
      {"rect", Rect{1, 2, 3, 4}, {{1, 2}, {4, 6}}},
      {"negative width stays inverted", Rect{10, 10, -4, 5}, {{10, 10}, {6, 15}}},
      {"empty polygon", Polygon{}, {{0, 0}, {0, 0}}},
      {"polygon", Polygon{{{3, -1}, {-2, 4}, {0, 0}}}, {{-2, -1}, {3, 4}}},
      {"polygon NaN point skipped", Polygon{{{kNaN, 1}, {2, kNaN}, {5, 7}}}, {{2, 1}, {5, 7}}},
      {"polygon all-NaN axis keeps start values",
       Polygon{{{kNaN, 1}, {kNaN, 2}}},
       {{kMax, 1}, {-kMax, 2}}},
      {"line", Line{{4, 0}, {1, 5}}, {{1, 0}, {4, 5}}},
      {"line NaN end", Line{{kNaN, 0}, {4, 2}}, {{4, 0}, {4, 2}}},
      {"empty path", path({}), {{0, 0}, {0, 0}}},
      {"close-only path", path({Close{}, Close{}}), {{0, 0}, {0, 0}}},
      {"path of NaN x only", path({MoveTo{{kNaN, 3}}, LineTo{{kNaN, 9}}}), {{0, 0}, {0, 0}}},
      {"path counts control points",
       path({MoveTo{{0, 0}}, CubicTo{{-5, 10}, {20, -3}, {10, 0}}, QuadTo{{4, 30}, {1, 1}},
             Close{}}),
       {{-5, -3}, {20, 30}}},
  };
  for (const Case& c : cases) {
    const BoundingBox box = c.shape.bounding_box();
    EXPECT_EQ(box.min.x, c.box.min.x) << c.what;
    EXPECT_EQ(box.min.y, c.box.min.y) << c.what;
    EXPECT_EQ(box.max.x, c.box.max.x) << c.what;
    EXPECT_EQ(box.max.y, c.box.max.y) << c.what;
  }
}

// The box's min and max are inlined; they must give what std::fmin and std::fmax give, to the
// bit, for zeros of both signs, infinities and quiet or signalling NaNs in any order.
TEST(ShapeBoundingBox, MinAndMaxAreTheLibrarysToTheBit) {
  // Covers both zeros, both infinities, a subnormal and NaNs of either sign and of both kinds, so
  // every pairing of special values is tried.
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          kMax,
                          -kMax,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(),
                          kNaN,
                          -kNaN,
                          std::numeric_limits<float>::signaling_NaN()};
  // Maps every NaN to one pattern, so a NaN's sign and payload do not matter while the sign of a
  // zero still does.
  const auto bits = [](float v) {
    return std::isnan(v) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(v);
  };
  // Through pointers, so that the compiler cannot fold the reference values its own way.
  float (*volatile lib_fmin)(float, float) = ::fminf;
  float (*volatile lib_fmax)(float, float) = ::fmaxf;
  for (const float a : values) {
    for (const float b : values) {
      // The line's ends are (a, b) and (b, a), so the x and y axes see the same two values in
      // opposite argument order; for fmin(0, -0) the order decides which zero comes back.
      const BoundingBox line = Shape(Line{{a, b}, {b, a}}).bounding_box();
      EXPECT_EQ(bits(line.min.x), bits(lib_fmin(a, b))) << a << " " << b;
      EXPECT_EQ(bits(line.max.x), bits(lib_fmax(a, b))) << a << " " << b;
      EXPECT_EQ(bits(line.min.y), bits(lib_fmin(b, a))) << a << " " << b;
      EXPECT_EQ(bits(line.max.y), bits(lib_fmax(b, a))) << a << " " << b;
      const BoundingBox poly = Shape(Polygon{{{a, b}, {b, a}, {a, a}}}).bounding_box();
      // The reference folds the three x values a, b, a in point order, starting from the same kMax
      // and -kMax the polygon box starts from.
      const float lo = lib_fmin(lib_fmin(lib_fmin(kMax, a), b), a);
      const float hi = lib_fmax(lib_fmax(lib_fmax(-kMax, a), b), a);
      EXPECT_EQ(bits(poly.min.x), bits(lo)) << a << " " << b;
      EXPECT_EQ(bits(poly.max.x), bits(hi)) << a << " " << b;
    }
  }
}

// Rect{10, 10, -4, 5} spans x 6 to 10 and y 10 to 15, so its centre is (8, 12.5); an empty polygon
// and a close-only path centre on the origin.
TEST(ShapeCenter, IsMiddleOfBox) {
  EXPECT_EQ(Shape(Rect{10, 10, -4, 5}).center(), (Point2{8, 12.5f}));
  EXPECT_EQ(Shape(Polygon{}).center(), (Point2{0, 0}));
  EXPECT_EQ(Shape(path({Close{}})).center(), (Point2{0, 0}));
  EXPECT_EQ(Shape(Line{{0, 0}, {10, 20}}).center(), (Point2{5, 10}));
}

// Centres are written into the configuration, whose reader refuses anything but a finite float.
TEST(ShapeCenter, StaysFiniteAtTheEdgesOfTheFloatRange) {
  // Each expected centre is finite even where adding the two box edges would overflow. The polygon
  // case expects 3.2014117e38, the midpoint of kMax and 3e38, although their sum is past the float
  // range. Subnormal ends must keep their value and not round to zero when halved.
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* what;
    Shape shape;
    Point2 centre;
  };
  const Case cases[] = {
      {"far corner past the range", Rect{3e38f, -3e38f, 3e38f, -3e38f}, {kMax, -kMax}},
      {"largest corner and size", Rect{kMax, kMax, kMax, kMax}, {kMax, kMax}},
      {"inverted across zero", Rect{3e38f, 0, -3e38f, 0}, {1.5e38f, 0}},
      {"both ends at the largest float", Line{{kMax, -kMax}, {kMax, -kMax}}, {kMax, -kMax}},
      {"the whole range", Line{{-kMax, kMax}, {kMax, -kMax}}, {0, 0}},
      {"subnormal ends", Line{{tiny, -tiny}, {tiny, -tiny}}, {tiny, -tiny}},
      {"polygon at the edge", Polygon{{{kMax, kMax}, {kMax, 3e38f}}}, {kMax, 3.2014117e38f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shape.center(), c.centre) << c.what;
  }
}

// Wherever the float sum stays finite, centre and move give the float arithmetic's own result.
TEST(ShapeCenter, MatchesFloatArithmeticWhereItIsFinite) {
  // A fixed seed makes the 100,000 draws the same on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  // Reinterprets raw 32-bit patterns as floats and keeps only finite ones, so draws cover every
  // exponent, subnormals included.
  const auto any_finite = [&] {
    for (;;) {
      const float v = std::bit_cast<float>(next());
      if (std::isfinite(v))
        return v;
    }
  };
  for (int i = 0; i < 100000; ++i) {
    const float a = any_finite(), b = any_finite();
    // Close magnitudes too, where rounding is not trivial.
    const float c = i % 2 ? b : std::nextafter(a, b) * 3.0f;
    // The reference centre is the plain float midpoint of this line's box, compared bit for bit
    // only when it is finite.
    const BoundingBox box = Shape(Line{{a, a}, {c, c}}).bounding_box();
    const float want = (box.min.x + box.max.x) * 0.5f;
    if (std::isfinite(want)) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(Shape(Line{{a, a}, {c, c}}).center().x),
                std::bit_cast<std::uint32_t>(want))
          << a << " " << c;
    }
    // Translating a rect must give exactly a + c when that sum is finite, and otherwise stop at
    // kMax carrying the sum's sign.
    Shape moved = Rect{a, a, 1, 1};
    moved.translate(c, c);
    const float sum = a + c;
    const float got = std::get<Rect>(moved.kind).x;
    if (std::isfinite(sum)) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(sum))
          << a << " " << c;
    } else {
      EXPECT_EQ(got, std::copysign(kMax, sum)) << a << " " << c;
    }
  }
}

// A rect with a negative width contains nothing, and a two-point polygon encloses nothing. A line
// holds points strictly less than 5 from it, measured to the nearest point of the segment, so 103
// on the axis is 3 from the end and inside while 106 is outside. The degenerate line at (3, 3)
// holds (6, 6), about 4.24 away, but not (8, 3), which is exactly 5 away.
TEST(ShapeContainsPoint, ByKind) {
  const Shape square = Polygon{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  // A ring drawn as two sub-paths: containment follows the box only.
  const Shape ring =
      path({MoveTo{{0, 0}}, LineTo{{30, 0}}, LineTo{{30, 30}}, LineTo{{0, 30}}, Close{},
            MoveTo{{10, 10}}, LineTo{{20, 10}}, LineTo{{20, 20}}, LineTo{{10, 20}}, Close{}});
  struct Case {
    const char* what;
    Shape shape;
    Point2 p;
    bool inside;
  };
  const Case cases[] = {
      {"rect interior", Rect{0, 0, 10, 10}, {5, 5}, true},
      {"rect edge", Rect{0, 0, 10, 10}, {10, 0}, true},
      {"rect outside", Rect{0, 0, 10, 10}, {10.01f, 5}, false},
      {"rect negative width holds nothing", Rect{10, 10, -4, 5}, {8, 12}, false},
      {"rect NaN point", Rect{0, 0, 10, 10}, {kNaN, 5}, false},
      {"polygon of two points", Polygon{{{0, 0}, {10, 10}}}, {5, 5}, false},
      {"square centre", square, {5, 5}, true},
      {"just outside square", square, {10.01f, 5}, false},
      {"polygon NaN point", square, {kNaN, kNaN}, false},
      {"line within tolerance", Line{{0, 0}, {100, 0}}, {50, 4.999f}, true},
      {"line exactly at tolerance", Line{{0, 0}, {100, 0}}, {50, 5.0f}, false},
      {"line beyond end clamps to end", Line{{0, 0}, {100, 0}}, {103, 0}, true},
      {"line beyond end too far", Line{{0, 0}, {100, 0}}, {106, 0}, false},
      {"degenerate line near end", Line{{3, 3}, {3, 3}}, {6, 6}, true},
      {"degenerate line at tolerance", Line{{3, 3}, {3, 3}}, {8, 3}, false},
      {"line NaN point", Line{{0, 0}, {100, 0}}, {kNaN, 0}, false},
      {"path hole answers by box", ring, {15, 15}, true},
      {"path box edge", ring, {30, 30}, true},
      {"path outside box", ring, {31, 15}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shape.contains_point(c.p.x, c.p.y), c.inside) << c.what;
  }
}

// Every stored point moves, cubic and quad control points included; Close carries no point.
TEST(ShapeTranslate, MovesEveryStoredPoint) {
  Shape rect = Rect{1, 2, 3, 4};
  rect.translate(5, -5);
  EXPECT_EQ(rect, Shape(Rect{6, -3, 3, 4}));

  Shape poly = Polygon{{{0, 0}, {1, 1}}};
  poly.translate(5, -5);
  EXPECT_EQ(poly, Shape(Polygon{{{5, -5}, {6, -4}}}));

  Shape line = Line{{0, 0}, {1, 1}};
  line.translate(5, -5);
  EXPECT_EQ(line, Shape(Line{{5, -5}, {6, -4}}));

  Shape p =
      path({MoveTo{{0, 0}}, CubicTo{{1, 1}, {2, 2}, {3, 3}}, QuadTo{{4, 4}, {5, 5}}, Close{}});
  p.translate(5, -5);
  EXPECT_EQ(p, Shape(path({MoveTo{{5, -5}}, CubicTo{{6, -4}, {7, -3}, {8, -2}},
                           QuadTo{{9, -1}, {10, 0}}, Close{}})));
}

TEST(ShapeTranslate, StopsAtTheEdgeOfTheFloatRange) {
  // Each coordinate saturates on its own: kMax + kMax stops at kMax, 3e38 - kMax is exact, and 1 -
  // kMax rounds to -kMax.
  Shape p = path({MoveTo{{kMax, -kMax}}, QuadTo{{3e38f, 0}, {-3e38f, 1}}});
  p.translate(kMax, -kMax);
  EXPECT_EQ(p, Shape(path({MoveTo{{kMax, -kMax}},
                           QuadTo{{kMax, -kMax}, {3.4028235e38f - 3e38f, -kMax}}})));
}

// Rotations of 0.0009 leave the corners untouched, while -0.001 turns them, so the cutoff is on
// the magnitude and lies between those two values.
TEST(ElementRotatedCorners, ThresholdAndTurn) {
  Element e;
  e.shape = Rect{0, 0, 2, 4};

  e.rotation = 0.0009f;
  const auto plain = e.rotated_corners();
  EXPECT_EQ(plain[0], (Point2{0, 0}));
  EXPECT_EQ(plain[1], (Point2{2, 0}));
  EXPECT_EQ(plain[2], (Point2{2, 4}));
  EXPECT_EQ(plain[3], (Point2{0, 4}));

  e.rotation = -0.001f;
  EXPECT_NE(e.rotated_corners()[0], (Point2{0, 0}));

  // Clockwise on screen: the top-left corner of (0,0)-(2,4) goes to (3, 1).
  e.rotation = std::numbers::pi_v<float> / 2;
  // The turn is about the centre (1, 2): the top-left corner, at offset (-1, -2), goes to offset
  // (2, -1), which gives (3, 1); corner 2, at offset (1, 2), goes to (-1, 3).
  const auto turned = e.rotated_corners();
  EXPECT_NEAR(turned[0].x, 3, 1e-5);
  EXPECT_NEAR(turned[0].y, 1, 1e-5);
  EXPECT_NEAR(turned[2].x, -1, 1e-5);
  EXPECT_NEAR(turned[2].y, 3, 1e-5);

  // NaN passes the threshold check and turns every corner into NaN, so it is not treated as a
  // small rotation.
  e.rotation = kNaN;
  for (const Point2& p : e.rotated_corners()) {
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
  }
}

// Equality compares field by field with float ==: a rotation of -0.0 equals 0, and any NaN makes
// the elements differ. A rect and a polygon with the same box still differ, because the shape
// variants differ.
TEST(ElementEquality, FieldByField) {
  Element base;
  base.id = "room_1";
  base.name = "Kitchen";
  base.shape = Polygon{{{0, 0}, {4, 0}, {4, 4}}};
  base.style = Style{Color{1, 2, 3, 4}, std::nullopt, 2.0f};
  base.group_id = "g";

  EXPECT_EQ(base.clone(), base);

  struct Case {
    const char* what;
    void (*change)(Element&);
    bool equal;
  };
  const Case cases[] = {
      {"-0.0 rotation", [](Element& e) { e.rotation = -0.0f; }, true},
      {"NaN rotation", [](Element& e) { e.rotation = kNaN; }, false},
      {"NaN point", [](Element& e) { std::get<Polygon>(e.shape.kind).points[1].x = kNaN; }, false},
      {"extra point",
       [](Element& e) {
         std::get<Polygon>(e.shape.kind).points.push_back({0, 0});
       },
       false},
      {"other variant same box",
       [](Element& e) {
         e.shape = Rect{0, 0, 4, 4};
       },
       false},
      {"group absent", [](Element& e) { e.group_id.reset(); }, false},
      {"fill alpha", [](Element& e) { e.style.fill->a = 5; }, false},
      {"stroke present", [](Element& e) { e.style.stroke = Color{}; }, false},
      {"stroke width NaN", [](Element& e) { e.style.stroke_width = kNaN; }, false},
      {"layer", [](Element& e) { e.layer_id = 1; }, false},
      {"locked", [](Element& e) { e.locked = true; }, false},
      {"visible", [](Element& e) { e.visible = false; }, false},
      {"name", [](Element& e) { e.name = "kitchen"; }, false},
  };
  for (const Case& c : cases) {
    Element copy = base.clone();
    c.change(copy);
    EXPECT_EQ(copy == base, c.equal) << c.what;
  }

  // Holding a NaN, an element does not even equal its own copy.
  Element nan = base.clone();
  // Because float == fails on NaN, an element holding one does not equal even its own clone.
  nan.rotation = kNaN;
  EXPECT_FALSE(nan == nan.clone());
}

// Segments are equal only when the lengths, the kinds in order and every point match under float
// ==, so a NaN coordinate never matches, and a MoveTo and a LineTo with the same point differ.
TEST(PathSegmentsEq, KindsPointsAndLength) {
  const std::vector<PathSegment> a{MoveTo{{0, 0}}, QuadTo{{1, 2}, {3, 4}}, Close{}};
  EXPECT_TRUE(path_segments_eq(a, a));
  EXPECT_TRUE(path_segments_eq({Close{}}, {Close{}}));
  EXPECT_FALSE(path_segments_eq(a, {MoveTo{{0, 0}}, QuadTo{{1, 2}, {3, 4}}}));
  EXPECT_FALSE(path_segments_eq({MoveTo{{0, 0}}}, {LineTo{{0, 0}}}));
  EXPECT_FALSE(path_segments_eq({LineTo{{kNaN, 0}}}, {LineTo{{kNaN, 0}}}));
}

} // namespace
} // namespace plantora::drawing
