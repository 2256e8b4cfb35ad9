// Path data: every command, relative and absolute, implicit repeats, arcs, and broken data.
#include "importing/svg_path_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace plantora::importing {
namespace {

// Kinds as letters (M L Q C Z) and the points, for compact expectations.
std::string describe(const PathData& d) {
  std::string out;
  std::size_t at = 0;
  for (const SegmentKind k : d.kinds) {
    out += "MLQCZ"[static_cast<int>(k)];
    for (int i = 0; i < segment_points(k); ++i, ++at) {
      const auto num = [](double v) {
        const double r = std::round(v * 1000.0) / 1000.0;
        std::string s = std::to_string(r);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
          s.pop_back();
        }
        return s == "-0" ? std::string("0") : s;
      };
      out += " " + num(d.points[at].x) + "," + num(d.points[at].y);
    }
    out += ";";
  }
  return out;
}

std::string parse(std::string_view d) {
  PathBuilder b(1000);
  parse_path_data(d, b);
  return describe(b.finish());
}

TEST(SvgPathData, CommandsAndRepeats) {
  struct Case {
    const char* d;
    const char* expected;
  };
  const Case cases[] = {
      {"M10 20 L30 40", "M 10,20;L 30,40;"},
      {"m10 20 l5 5 h10 v-5 H0 V0 z", "M 10,20;L 15,25;L 25,25;L 25,20;L 0,20;L 0,0;Z;"},
      {"M0,0 10,0 10,10z", "M 0,0;L 10,0;L 10,10;Z;"}, // pairs after a move are lines
      {"m1 1 2 2 3 3", "M 1,1;L 3,3;L 6,6;"},          // relative repeats chain
      {"M0 0C1 2 3 4 5 6S9 10 11 12", "M 0,0;C 1,2 3,4 5,6;C 7,8 9,10 11,12;"},
      {"M0 0S1 1 2 2", "M 0,0;C 0,0 1,1 2,2;"}, // no curve before: control is current
      {"M0 0Q1 1 2 0T4 0", "M 0,0;Q 1,1 2,0;Q 3,-1 4,0;"},
      {"M0 0L1 1T3 3", "M 0,0;L 1,1;Q 1,1 3,3;"},
      {"m0 0q1 1 2 0t2 0", "M 0,0;Q 1,1 2,0;Q 3,-1 4,0;"},
      {"M.5.5-1-1e1", "M 0.5,0.5;L -1,-10;"},                          // numbers need no separator
      {"M0 0L10 0L10 10ZL5 5", "M 0,0;L 10,0;L 10,10;Z;M 0,0;L 5,5;"}, // restart after close
      {"M0 0M5 5L6 6", "M 5,5;L 6,6;"},                                // a move replaces a move
      {"M0 0L1 1M9 9", "M 0,0;L 1,1;"},                                // a trailing move is dropped
      {"M0 0ZZ", "M 0,0;Z;"},
      {"  M 1 , 2 L 3 , 4  ", "M 1,2;L 3,4;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.d), c.expected) << c.d;
  }
}

TEST(SvgPathData, ErrorsKeepWhatCameBefore) {
  struct Case {
    const char* d;
    const char* expected;
  };
  const Case cases[] = {
      {"L10 10", ""}, // must begin with a move
      {"10 10", ""},
      {"M0 0 L10 10 L20", "M 0,0;L 10,10;"}, // a pair cut short
      {"M0 0 L10 10 X 5 5 L1 1", "M 0,0;L 10,10;"},
      {"M0 0 L10 10 Z 4", "M 0,0;L 10,10;Z;"}, // numbers after a close
      {"M0 0 A5 5 0 2 0 10 0", ""},            // a flag that is neither 0 nor 1
      {"M0 0 L1e 1", ""},
      {"M0 0 L--1 1", ""},
      {"M0 0 L1 1 L--1 1", "M 0,0;L 1,1;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.d), c.expected) << c.d;
  }
}

TEST(SvgPathData, ArcsBecomeCubicsOfAtMostAQuarterTurn) {
  // Half a circle of radius 10 from (0,0) to (20,0): two quarter curves through (10,-10) or
  // (10,10).
  EXPECT_EQ(parse("M0 0 A10 10 0 0 1 20 0"),
            "M 0,0;C 0,-5.523 4.477,-10 10,-10;C 15.523,-10 20,-5.523 20,0;");
  EXPECT_EQ(parse("M0 0 A10 10 0 0 0 20 0"),
            "M 0,0;C 0,5.523 4.477,10 10,10;C 15.523,10 20,5.523 20,0;");
  // Compact flags, a relative end point, radii too small for the chord are scaled up.
  EXPECT_EQ(parse("M0 0a1 1 0 0120 0"), parse("M0 0 A10 10 0 0 1 20 0"));
  // A large arc of three quarters takes three pieces.
  PathBuilder b(1000);
  parse_path_data("M10 0 A10 10 0 1 1 0 -10", b);
  const PathData three = b.finish();
  EXPECT_EQ(three.kinds.size(), 4u);
  EXPECT_NEAR(three.points.back().x, 0.0, 1e-12);
  EXPECT_NEAR(three.points.back().y, -10.0, 1e-12);
  // Zero radius: a line; same end point: nothing.
  EXPECT_EQ(parse("M0 0 A0 5 0 0 1 20 0"), "M 0,0;L 20,0;");
  EXPECT_EQ(parse("M0 0 A5 5 0 0 1 0 0 L1 1"), "M 0,0;L 1,1;");
  // A rotated ellipse still ends exactly at the given point.
  PathBuilder r(1000);
  parse_path_data("M0 0 A30 10 45 0 1 40 10", r);
  EXPECT_EQ(r.finish().points.back(), (Vec2{40, 10}));
}

TEST(SvgPathData, AbsurdNumbers) {
  EXPECT_EQ(parse("M0 0 L1e-400 5"), "M 0,0;L 0,5;");
  PathBuilder b(1000);
  parse_path_data("M0 0 L1e400 -1e400 A1e400 1 0 0 1 5 5", b);
  const PathData d = b.finish();
  ASSERT_EQ(d.kinds.size(), 3u);
  EXPECT_TRUE(std::isinf(d.points[1].x) && d.points[1].x > 0);
  EXPECT_TRUE(std::isinf(d.points[1].y) && d.points[1].y < 0);
  // NaN text is not a number, so the data ends there.
  EXPECT_EQ(parse("M0 0 L1 1 L nan 1"), "M 0,0;L 1,1;");
  EXPECT_EQ(parse("M0 0 L1 1 L inf 1"), "M 0,0;L 1,1;");
}

TEST(SvgPathData, StopsAtThePointBudget) {
  PathBuilder b(3);
  parse_path_data("M0 0 L1 1 L2 2 L3 3", b);
  EXPECT_FALSE(b.within_budget());
  PathBuilder ok(4);
  parse_path_data("M0 0 L1 1 L2 2 L3 3", ok);
  EXPECT_TRUE(ok.within_budget());
}

} // namespace
} // namespace plantora::importing
