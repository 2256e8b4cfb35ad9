/*
 * Tests triangulate, which turns a flat x, y list describing one outline into triangle index
 * triples. Simple outlines, in either winding and convex or concave, must be covered exactly,
 * which is checked through the triangle count and the summed area. Malformed outlines only have to
 * finish: whole triples only, indices in range pointing at finite points, and fill inside the
 * extent of the points used. A very long zigzag outline checks that the work does not grow
 * quadratically.
 */
#include "drawing/triangulate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace plantora::drawing {
namespace {

// Sums the absolute triangle areas in double from the cross product of two edges. A trailing
// partial triple is ignored.
double triangle_area_sum(const std::vector<float>& xy, const std::vector<std::uint32_t>& tris) {
  double sum = 0.0;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const double ax = xy[2 * tris[t]], ay = xy[2 * tris[t] + 1];
    const double bx = xy[2 * tris[t + 1]], by = xy[2 * tris[t + 1] + 1];
    const double cx = xy[2 * tris[t + 2]], cy = xy[2 * tris[t + 2] + 1];
    sum += std::abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) * 0.5;
  }
  return sum;
}

// An outline of n points must give n - 2 triangles. The U shape is a 30 by 30 square less a 10 by
// 20 notch, 900 - 200 = 700.
TEST(Triangulate, SimpleOutlinesAreFilledExactly) {
  struct Case {
    const char* name;
    std::vector<float> xy;
    std::size_t triangles;
    double area;
  };
  const std::vector<Case> cases = {
      {"square", {0, 0, 10, 0, 10, 10, 0, 10}, 2, 100.0},
      {"square clockwise", {0, 0, 0, 10, 10, 10, 10, 0}, 2, 100.0},
      {"L shape", {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}, 4, 300.0},
      {"arrow (concave)", {0, 0, 10, 5, 0, 10, 4, 5}, 2, 30.0},
      {"U shape", {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30}, 6, 700.0},
  };
  for (const Case& c : cases) {
    const auto tris = triangulate(c.xy);
    EXPECT_EQ(tris.size(), c.triangles * 3) << c.name;
    EXPECT_NEAR(triangle_area_sum(c.xy, tris), c.area, 1e-9) << c.name;
    for (std::uint32_t i : tris) {
      EXPECT_LT(i, c.xy.size() / 2) << c.name;
    }
  }
}

// Each case gives only an upper bound on triangles, since points that are repeated, crossing,
// collinear or non-finite may leave nothing to fill.
TEST(Triangulate, NastyInputsTerminateWithinTheOutline) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    std::vector<float> xy;
    std::size_t max_triangles;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"odd count", {0, 0, 1}, 0},
      {"two points", {0, 0, 5, 5}, 0},
      {"all equal", {3, 3, 3, 3, 3, 3, 3, 3}, 0},
      {"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, 0},
      {"bow tie", {0, 0, 10, 10, 10, 0, 0, 10}, 2},
      {"star of crossing edges", {0, 0, 10, 6, 2, 10, 5, -2, 8, 10}, 3},
      {"repeated points", {0, 0, 0, 0, 10, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 2},
      {"NaN corner", {0, 0, nan, 5, 10, 0, 10, 10, 0, 10}, 2},
      {"all NaN", {nan, nan, nan, nan, nan, nan}, 0},
      {"infinite corner", {0, 0, inf, 0, 10, 10, 0, 10}, 1},
      {"huge coordinates", {-big, -big, big, -big, big, big, -big, big}, 2},
      {"spike doubling back", {0, 0, 10, 0, 10, 10, 10, 20, 10, 10, 0, 10}, 2},
  };
  for (const Case& c : cases) {
    const auto tris = triangulate(c.xy);
    EXPECT_EQ(tris.size() % 3, 0u) << c.name;
    EXPECT_LE(tris.size(), c.max_triangles * 3) << c.name;
    for (std::uint32_t i : tris) {
      ASSERT_LT(i, c.xy.size() / 2) << c.name;
      EXPECT_TRUE(std::isfinite(c.xy[2 * i]) && std::isfinite(c.xy[2 * i + 1])) << c.name;
    }
    // Whatever is filled stays within the outline's extent.
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    // The extent is taken from the points the triangles use, so unused NaN or infinite corners
    // cannot widen it.
    for (std::uint32_t i : tris) {
      min_x = std::min<double>(min_x, c.xy[2 * i]);
      max_x = std::max<double>(max_x, c.xy[2 * i]);
      min_y = std::min<double>(min_y, c.xy[2 * i + 1]);
      max_y = std::max<double>(max_y, c.xy[2 * i + 1]);
    }
    if (!tris.empty()) {
      // The small factor allows for rounding when the area sum exactly fills the extent.
      EXPECT_LE(triangle_area_sum(c.xy, tris), (max_x - min_x) * (max_y - min_y) * 1.000001)
          << c.name;
    }
  }
}

TEST(Triangulate, HugeOutlinesStayQuick) {
  // A jagged outline of 200,000 points: mostly reflex corners, the worst case for ear search.
  std::vector<float> xy;
  // Points per side: the outline holds 2n points, 200,000 in all.
  const int n = 100'000;
  for (int i = 0; i < n; ++i) {
    // The bottom edge zigzags between y 0 and 5 and the top runs back in reverse between 20 and
    // 15, which closes the outline.
    xy.insert(xy.end(), {static_cast<float>(i), (i % 2 == 0) ? 0.0f : 5.0f});
  }
  for (int i = n - 1; i >= 0; --i) {
    xy.insert(xy.end(), {static_cast<float>(i), (i % 2 == 0) ? 20.0f : 15.0f});
  }
  const auto start = std::chrono::steady_clock::now();
  const auto tris = triangulate(xy);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(tris.size() % 3, 0u);
  // Generous: the bound is on work, not time; this only catches a quadratic blow-up.
  EXPECT_LT(took, std::chrono::seconds(2));
}

} // namespace
} // namespace plantora::drawing
