// The canvas hash is compared against the value remembered from earlier frames, so any change to
// the bytes it reads shows up as a spurious sync: these values were taken from the first version.
#include "ui/json_editor/json_editor_state.hpp"

#include "document/change_detector.hpp"
#include "support/canvas_hash.hpp"
#include "support/random_edits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace plantora::ui::json_editor {
namespace {

using drawing::Point2;

drawing::Element element(std::string id, std::string name, drawing::Shape shape) {
  drawing::Element e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.shape = std::move(shape);
  return e;
}

// Every shape kind, empty and degenerate shapes, NaN and far-out coordinates, a name long
// enough to cross the hasher's buffer, bytes 0x00 and 0xFF inside texts, and an empty floor.
std::vector<document::Floor> fixture() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<document::Floor> floors;
  floors.emplace_back("ground", "Ground");
  auto& g = floors.back();
  g.add_element(element("room_1", "Kitchen", drawing::Rect{0.0f, 0.0f, 100.0f, 100.0f}));
  g.add_element(element("r2", "", drawing::Rect{-3.25f, 7.5f, 0.1f, -0.3f}));
  g.add_element(element("line", "Wall", drawing::Line{{10, 20}, {-4, 3.5f}}));
  g.add_element(element("nanline", "x", drawing::Line{{nan, 1}, {2, nan}}));
  g.add_element(element("poly", "P", drawing::Polygon{{{1, 1}, {5, -2}, {nan, 9}, {3, 4}}}));
  g.add_element(element("poly0", "empty", drawing::Polygon{}));
  g.add_element(element("path", "curve",
                        drawing::Path{{drawing::MoveTo{{0, 0}}, drawing::QuadTo{{5, 9}, {10, 0}},
                                       drawing::CubicTo{{1, 2}, {3, 4}, {-5, 6}},
                                       drawing::LineTo{{7, 7}}, drawing::Close{}}}));
  g.add_element(element("close", "only", drawing::Path{{drawing::Close{}}}));
  g.add_element(element("path0", "none", drawing::Path{}));
  g.add_element(element("far", "out", drawing::Rect{3e38f, -3e38f, 3e38f, -3e38f}));
  g.add_element(element("inf", "inf", drawing::Rect{inf, -inf, 1.0f, 1.0f}));
  g.add_element(element(std::string("a\0b", 3), "\xFF\xFE", drawing::Rect{1, 2, 3, 4}));
  g.add_element(element("long", std::string(5000, 'n'), drawing::Rect{0.05f, 0.15f, 0, 0}));
  g.add_element(element(std::string(9000, 'i'), "longer", drawing::Rect{-0.05f, -0.15f, 0, 0}));
  for (int i = 0; i < 300; ++i)
    g.add_element(element("e" + std::to_string(i), "Element " + std::to_string(i),
                          drawing::Rect{i * 1.7f, i * -0.9f, 6.0f, 4.0f}));
  floors.emplace_back("empty", "Empty");
  floors.emplace_back("up", "Up");
  floors.back().add_element(element("up_1", "Attic", drawing::Rect{5, 5, 10, 10}));
  return floors;
}

TEST(CanvasHash, ValuesStayAsTheyWere) {
  const std::vector<document::Floor> floors = fixture();
  EXPECT_EQ(testing::compute_canvas_hash({}), 15130871412783076140u);
  EXPECT_EQ(testing::compute_canvas_hash(floors), 9133178556242830669u);
  EXPECT_EQ(testing::compute_canvas_hash({floors[1]}), 826216784526169358u);
  EXPECT_EQ(testing::compute_canvas_hash({floors[2]}), 3580265275549717479u);
}

// The detector must see a change exactly when the keyed hash of the same values changes, also
// against a value remembered many edits ago.
TEST(CanvasFingerprint, ChangesExactlyWhenTheCanvasHashChanges) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    document::Project p = document::Project::make_default();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen; // (hash, fingerprint)
    for (int step = 0; step < 200; ++step) {
      if (rng() % 4 != 0)
        testing::random_edit(p, rng);
      if (rng() % 5 == 0 && !p.floors()[0].elements.empty()) // below a tenth: hash stays
        p.floors_mut()[0].elements[0].shape.translate(0.01f, 0.0f);
      const std::uint64_t h = testing::compute_canvas_hash(p.floors());
      const std::uint64_t f = document::canvas_fingerprint(p.floors());
      for (const auto& [old_h, old_f] : seen)
        ASSERT_EQ(old_h == h, old_f == f) << "seed " << seed << " step " << step;
      seen.emplace_back(h, f);
    }
  }
}

} // namespace
} // namespace plantora::ui::json_editor
