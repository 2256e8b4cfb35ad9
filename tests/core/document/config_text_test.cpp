// The pieced text must stay the writer's bytes through any run of edits; each case below edits a
// project at random and compares after every step.
#include "document/change_detector.hpp"
#include "document/config_text.hpp"
#include "document/project.hpp"
#include "support/random_edits.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace plantora::document {
namespace {

using testing::random_edit;

TEST(ConfigTextCache, StaysTheWritersBytesThroughRandomEdits) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    Project p = Project::make_default();
    ConfigTextCache cache;
    std::uint64_t revision = 0;
    std::string before;
    for (int step = 0; step < 150; ++step) {
      random_edit(p, rng);
      p.sync_config_from_floors();
      const std::string full = p.config().to_json_pretty().value();
      const std::string& pieced = cache.text(p.config());
      ASSERT_EQ(pieced, full) << "seed " << seed << " step " << step;
      // The revision moves when the text moves (and when a value moves that the text cannot
      // show, such as NaN becoming infinity); asking again without an edit keeps it.
      if (full != before) {
        EXPECT_NE(cache.revision(), revision) << "seed " << seed << " step " << step;
      }
      const std::uint64_t now = cache.revision();
      cache.text(p.config());
      EXPECT_EQ(cache.revision(), now);
      revision = cache.revision();
      before = full;
    }
  }
}

TEST(ConfigTextCache, DefaultAndEmptyConfigurations) {
  ConfigTextCache cache;
  FloorPlanConfig none;
  EXPECT_EQ(cache.text(none), none.to_json_pretty().value());
  const Project p = Project::make_default();
  EXPECT_EQ(cache.text(p.config()), p.config().to_json_pretty().value());
}

} // namespace
} // namespace plantora::document

namespace plantora::document {
namespace {

// The auto-save detector against the plain comparison of everything it watches.
TEST(ProjectChangeDetector, ReportsExactlyTheWatchedChanges) {
  struct Watched {
    FloorPlanConfig config;
    std::vector<std::pair<std::string, std::string>> floors;
    std::vector<std::vector<std::pair<std::string, drawing::Shape>>> elements;
    bool operator==(const Watched&) const = default;
  };
  auto watched = [](const Project& p) {
    Watched w{p.config(), {}, {}};
    for (const Floor& f : p.floors()) {
      w.floors.emplace_back(f.id, f.name);
      auto& list = w.elements.emplace_back();
      for (const drawing::Element& e : f.elements)
        list.emplace_back(e.id, e.shape);
    }
    return w;
  };
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    Project p = Project::make_default();
    ProjectChangeDetector detector;
    EXPECT_TRUE(detector.changed(p));
    Watched last = watched(p);
    for (int step = 0; step < 200; ++step) {
      const int kind = static_cast<int>(rng() % 4);
      if (kind == 0 && !p.floors()[0].elements.empty())
        p.floors_mut()[0].elements[0].style.stroke_width += 1.0f; // not watched
      else if (kind == 1 && !p.floors()[0].elements.empty())
        p.floors_mut()[0].elements[0].name += "x"; // not watched until the rooms follow
      else if (kind == 2)
        p.sync_config_from_floors();
      else
        testing::random_edit(p, rng, false);
      const Watched now = watched(p);
      // Without NaN and negative zero, comparing by value is exact.
      ASSERT_EQ(detector.changed(p), !(now == last)) << "seed " << seed << " step " << step;
      last = now;
    }
  }
}

// Unsettled, a floor change answers before the configuration is looked at; the next call counts
// the configuration as changed, and a settled one remembers everything again.
TEST(ProjectChangeDetector, AnUnsettledAnswerLeavesTheConfigurationForTheNextCall) {
  Project p = Project::make_default();
  drawing::Element e;
  e.id = "e";
  e.shape = drawing::Rect{1, 2, 3, 4};
  p.floors_mut()[0].elements.push_back(e);
  ProjectChangeDetector detector;
  detector.changed(p);
  EXPECT_FALSE(detector.changed(p, false));
  p.floors_mut()[0].elements[0].shape.translate(1, 0);
  EXPECT_TRUE(detector.changed(p, false));
  EXPECT_TRUE(detector.changed(p)); // the configuration is not known any more
  EXPECT_FALSE(detector.changed(p));
  p.config_mut().poll_interval += 1;
  EXPECT_TRUE(detector.changed(p, false)); // no floor change: the configuration is looked at
  EXPECT_FALSE(detector.changed(p));
}

// Any one bit of any coordinate of any kind of shape is noticed.
TEST(ProjectChangeDetector, NoticesEveryBitOfACoordinate) {
  const std::vector<drawing::Shape> shapes{
      drawing::Rect{1.0f, 2.0f, 3.0f, 4.0f},
      drawing::Line{{1.0f, 2.0f}, {3.0f, 4.0f}},
      drawing::Polygon{{{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 0.0f}}},
      drawing::Path{{drawing::MoveTo{{1.0f, 2.0f}}, drawing::CubicTo{{3, 4}, {5, 6}, {7, 8}}}},
  };
  for (const drawing::Shape& shape : shapes) {
    Project p = Project::make_default();
    drawing::Element e;
    e.id = "e";
    e.shape = shape;
    p.floors_mut()[0].elements.push_back(e);
    ProjectChangeDetector detector;
    detector.changed(p);
    for (int bit = 0; bit < 32; ++bit) {
      drawing::Element& el = p.floors_mut()[0].elements[0];
      auto flip = [bit](float& v) {
        v = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) ^ (1u << bit));
      };
      std::visit(
          [&](auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, drawing::Rect>)
              flip(s.x);
            else if constexpr (std::is_same_v<T, drawing::Line>)
              flip(s.start.x);
            else if constexpr (std::is_same_v<T, drawing::Polygon>)
              flip(s.points[0].x);
            else
              flip(std::get<drawing::MoveTo>(s.segments[0]).point.x);
          },
          el.shape.kind);
      EXPECT_TRUE(detector.changed(p)) << "kind " << shape.kind.index() << " bit " << bit;
    }
  }
  // A vertical wall mirrored across x = 0: only the sign bits of both ends change.
  Project p = Project::make_default();
  drawing::Element wall;
  wall.id = "w";
  wall.shape = drawing::Line{{-50, 0}, {-50, 100}};
  p.floors_mut()[0].elements.push_back(wall);
  ProjectChangeDetector detector;
  detector.changed(p);
  p.floors_mut()[0].elements[0].shape = drawing::Line{{50, 0}, {50, 100}};
  EXPECT_TRUE(detector.changed(p));
}

} // namespace
} // namespace plantora::document
