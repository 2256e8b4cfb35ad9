// A drawing or project that fits the caps but not the memory left fails with its command's
// error instead of ending the program.
#include "document/svj.hpp"
#include "importing/svg_import.hpp"
#include "util/wall_clock.hpp"

#include "support/memory_limit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plantora {
namespace {

using plantora::testing::run_with_memory_left;

// 30 KB that expands to a million rectangles, within the node cap: some 200 MB of paths.
std::string fan_out_drawing() {
  std::string s = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><defs>)";
  s += "<g id=\"a\">";
  for (int i = 0; i < 1000; ++i)
    s += R"(<rect width="1" height="1"/>)";
  s += "</g>";
  for (const char* level : {"b", "c", "d"}) {
    s += std::string("<g id=\"") + level + "\">";
    for (int i = 0; i < 9; ++i)
      s += std::string("<use href=\"#") + static_cast<char>(level[0] - 1) + "\"/>";
    s += "</g>";
  }
  return s + R"(</defs><use href="#d"/></svg>)";
}

TEST(OutOfMemory, SvgImportFailsWithItsError) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  const std::string drawing = fan_out_drawing();
  const document::Floor floor("g", "G");
  const int code = run_with_memory_left(16u << 20, [&] {
    util::SequenceUuidSource uuids;
    const auto r = importing::import_svg_bytes(drawing, floor, uuids);
    return !r && r.error() == "Failed to parse SVG: out of memory";
  });
  EXPECT_EQ(code, 0);
}

TEST(OutOfMemory, ProjectOpenFailsWithItsError) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  document::Project project = document::Project::make_default();
  for (int i = 0; i < 20'000; ++i) {
    drawing::Element e;
    e.id = "room_" + std::to_string(i + 1);
    e.name = "Room " + std::to_string(i + 1);
    e.shape = drawing::Polygon{{{0, 0}, {4, 0}, {4, 3}, {2, 5}, {0, 3}}};
    project.floors_mut()[0].elements.push_back(std::move(e));
  }
  const auto bytes = document::svj::save_project_to_bytes(project, util::TestWallClock());
  ASSERT_TRUE(bytes);
  // The project takes some 8 MB once read.
  const int code = run_with_memory_left(1u << 20, [&] {
    const auto r = document::svj::load_project_from_bytes(*bytes);
    return !r && r.error().to_string() == "I/O error: out of memory";
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(document::svj::load_project_from_bytes(*bytes)); // it fits without the limit
}

} // namespace
} // namespace plantora
