// Save, open and save again: the same bytes apart from the times.
#include "document/svj.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>

namespace plantora::document::svj {
namespace {

using namespace drawing;

// Every shape kind and path segment, rotations, groups, locks, hidden elements, layers.
Element element(int i) {
  Element e;
  // Elements are laid out 100 to a row; for i = 205, x is 5 * 8.5 = 42.5, y is 2 * 5.25 = 10.5,
  // and 205 % 4 = 1 makes it a polygon.
  const float x = static_cast<float>(i % 100) * 8.5f;
  const float y = static_cast<float>(i / 100) * 5.25f;
  e.id = "el_" + std::to_string(i);
  // The name holds a double quote and a non-ASCII letter so that escaping and UTF-8 in the written
  // text are both exercised.
  e.name = "Element \"" + std::to_string(i) + "\" é";
  // The fill alpha varies with i, every seventh element has no stroke colour, and the stroke width
  // cycles through 0.5, 1.5 and 2.5.
  e.style = {Color{static_cast<std::uint8_t>(i), 20, 30, static_cast<std::uint8_t>(i % 256)},
             i % 7 == 0 ? std::nullopt : std::optional(Color{74, 74, 122, 255}), 0.5f + i % 3};
  // Layer ids 0 to 2 cycle, matching the default layer plus the two that big_project adds.
  e.layer_id = static_cast<std::uint64_t>(i % 3);
  e.visible = i % 11 != 0;
  e.locked = i % 13 == 0;
  e.rotation = i % 5 == 0 ? 0.0f : static_cast<float>(i) * 0.01f;
  // Every seventeenth element joins a group shared by up to ten elements: i = 0, 17, …, 153 all
  // give "group_0".
  if (i % 17 == 0)
    e.group_id = "group_" + std::to_string(i / 170);
  switch (i % 4) {
  case 0:
    // The negative height is kept so that the writer must not normalise a rectangle.
    e.shape = Rect{x, y, 6.1f, -4.0f};
    break;
  case 1:
    e.shape = Polygon{{{x, y}, {x + 3, y + 0.1f}, {x + 1.5f, y + 4}}};
    break;
  case 2:
    e.shape = Line{{x, y}, {x + 6.0f, y + 4.0f}};
    break;
  default:
    e.shape = Path{{MoveTo{{x, y}}, LineTo{{x + 1, y}}, QuadTo{{x + 2, y + 1}, {x + 3, y}},
                    CubicTo{{x + 4, y - 2}, {x + 5, y + 6}, {x + 6, y + 4}}, Close{}}};
    break;
  }
  return e;
}

Project big_project() {
  Project p = Project::make_default();
  p.name = "Big";
  Floor& ground = p.floors_mut()[0];
  // The two extra layers differ in their flags, one having both true and one both false.
  ground.layers.push_back({1, "Walls", true, true});
  ground.layers.push_back({2, "Hidden", false, false});
  ground.viewbox_width = 1200.5f;
  // A background reference is set so that this field also goes through the archive.
  ground.background_svg = "/pictures/plan.svg";
  for (int i = 0; i < 10'000; ++i)
    ground.elements.push_back(element(i));
  p.floors_mut().push_back(Floor("upper", "Upper"));
  // A nonzero index, pointing at the added floor, must come back as written.
  p.selected_floor_index = 1;
  // The config is derived from the floors first, so that the room edited next exists before
  // sensors and the Home Assistant settings are added by hand.
  p.sync_config_from_floors();
  p.config_mut().floors[0].rooms.begin()->second.sensors["temperature"] = {
      "http://sensor/t", "°C", {{"X-Key", "v"}}, "sensor.t"};
  p.config_mut().home_assistant = HomeAssistantConfig{"http://ha:8123", "token"};
  return p;
}

// Zeroes the mtime and checksum fields of every header and the times of "metadata.json".
std::string without_times(std::string archive) {
  std::size_t pos = 0;
  // Headers are walked until the first all-zero block, the start of the archive's end.
  while (pos + 512 <= archive.size() && archive.compare(pos, 512, std::string(512, '\0')) != 0) {
    const std::string name(archive.c_str() + pos);
    // The size field is read as 11 octal digits at offset 124, then the 20 bytes from offset 136,
    // mtime and checksum, are zeroed.
    const std::size_t size = std::stoull(archive.substr(pos + 124, 11), nullptr, 8);
    std::memset(archive.data() + pos + 136, 0, 20);
    if (name == "metadata.json") {
      // Every digit of metadata.json becomes '0'; this only lines up when both save times have the
      // same number of digits, as 1700000000 and 1800000000 do, since a longer time would shift
      // every later byte.
      for (std::size_t i = pos + 512; i < pos + 512 + size; ++i) {
        if (archive[i] >= '0' && archive[i] <= '9')
          archive[i] = '0';
      }
    }
    // Data is skipped in whole blocks, the same rounding the writer uses.
    pos += 512 + tar::padded_size(size);
  }
  return archive;
}

// Saves at `first_time`, opens the archive (expecting the same project back) and saves that at
// `second_time`; the two archives, or none when a step failed.
std::optional<std::pair<std::string, std::string>>
save_open_save(Project& project, std::int64_t first_time, std::int64_t second_time) {
  // Each step reports its own failure through ADD_FAILURE and returns nothing, so the caller needs
  // a single ASSERT_TRUE.
  const auto first = save_project_to_bytes(project, util::TestWallClock(first_time));
  if (!first) {
    ADD_FAILURE() << first.error().to_string();
    return std::nullopt;
  }
  auto opened = load_project_from_bytes(*first);
  if (!opened) {
    ADD_FAILURE() << opened.error().to_string();
    return std::nullopt;
  }
  // Both archives are compared only after this check that the reopened project equals the one
  // saved, so a loss in reading cannot hide behind matching bytes.
  EXPECT_EQ(opened->floors(), project.floors());
  EXPECT_EQ(opened->config(), project.config());
  EXPECT_EQ(opened->selected_floor_index, project.selected_floor_index);
  auto second = save_project_to_bytes(*opened, util::TestWallClock(second_time));
  if (!second) {
    ADD_FAILURE() << second.error().to_string();
    return std::nullopt;
  }
  return std::pair{*first, std::move(*second)};
}

TEST(SvjRoundTrip, SaveOpenSaveGivesTheSameBytes) {
  const std::pair<const char*, Project> projects[] = {{"default", Project::make_default()},
                                                      {"10,000 elements", big_project()}};
  // Each project is copied out of the array because save_open_save takes a mutable reference.
  for (auto [what, project] : projects) {
    SCOPED_TRACE(what);
    const auto archives = save_open_save(project, 1700000000, 1800000000);
    ASSERT_TRUE(archives);
    // Without this, a writer that left the times out would pass the comparison below while proving
    // nothing about masking.
    ASSERT_NE(archives->first, archives->second); // the times do differ
    EXPECT_TRUE(without_times(archives->first) == without_times(archives->second));
  }
}

// Values at the edges of the float range: what the writer puts out, the reader must take back.
class ExtremeValues {
public:
  // A fixed seed gives the same sequence of values on every run, so a failing seed can be
  // replayed.
  explicit ExtremeValues(std::uint32_t seed) : rng_(seed) {}

  float next() {
    constexpr float max = std::numeric_limits<float>::max();
    const float pool[] = {max,
                          -max,
                          3e38f,
                          -3e38f,
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          -0.0f,
                          0.0f,
                          1.5e-7f,
                          123456790.0f,
                          0.1f};
    // Of the 16 outcomes, 0 to 11 pick a pool entry, 12 a subnormal and 13 to 15 any finite float,
    // so edge values come up three times in four.
    const std::uint32_t pick = rng_() % 16;
    if (pick < std::size(pool))
      return pool[pick];
    if (pick == 12) // a subnormal
      return std::bit_cast<float>(static_cast<std::uint32_t>(rng_() & 0x807FFFFFu));
    for (;;) { // any finite float
      // Bit patterns with the exponent all ones (infinities and NaN) are drawn again, since only
      // finite values are wanted.
      const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
      if (std::isfinite(v))
        return v;
    }
  }
  Point2 point() { return {next(), next()}; }
  // n must not be zero; the small modulo bias does not matter here.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

private:
  std::mt19937 rng_;
};

Shape extreme_shape(ExtremeValues& v, int kind) {
  switch (kind) {
  case 0:
    return Rect{v.next(), v.next(), v.next(), v.next()};
  case 1: {
    Polygon p;
    // Between zero and four points, so empty and degenerate polygons are written too.
    for (std::uint32_t i = v.below(5); i > 0; --i)
      p.points.push_back(v.point());
    return p;
  }
  case 2:
    return Line{v.point(), v.point()};
  default: {
    Path p;
    // Up to five segments of random kinds, so paths may be empty, begin with Close or lack a
    // MoveTo.
    for (std::uint32_t i = v.below(6); i > 0; --i) {
      switch (v.below(5)) {
      case 0:
        p.segments.push_back(MoveTo{v.point()});
        break;
      case 1:
        p.segments.push_back(LineTo{v.point()});
        break;
      case 2:
        p.segments.push_back(QuadTo{v.point(), v.point()});
        break;
      case 3:
        p.segments.push_back(CubicTo{v.point(), v.point(), v.point()});
        break;
      default:
        p.segments.push_back(Close{});
      }
    }
    return p;
  }
  }
}

Project extreme_project(std::uint32_t seed) {
  ExtremeValues v(seed);
  Project p = Project::make_default();
  Floor& floor = p.floors_mut()[0];
  // The viewbox sizes are extreme as well, not only the shapes.
  floor.viewbox_width = v.next();
  floor.viewbox_height = v.next();
  for (int i = 0; i < 200; ++i) {
    Element e;
    e.id = "room_" + std::to_string(i);
    e.name = "Room " + std::to_string(i);
    e.shape = extreme_shape(v, i % 4);
    e.rotation = v.next();
    e.style.stroke_width = v.next();
    floor.elements.push_back(std::move(e));
  }
  // Centres applied from a configuration text move elements by differences beyond the range.
  p.sync_config_from_floors();
  for (auto& [key, room] : p.config_mut().floors[0].rooms) {
    // About one room in four gets a new centre.
    if (v.below(4) == 0) {
      room.center_x = v.next();
      room.center_y = v.next();
    }
  }
  // A room that matches no element is added with extreme coordinates before the config is applied
  // back to the floors.
  p.config_mut().floors[0].rooms["placed"] = {"Placed", v.next(), v.next(), {}};
  p.sync_floors_from_config();
  return p;
}

TEST(SvjRoundTrip, ExtremeFiniteValuesOpenAgainUnchanged) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Project project = extreme_project(seed);
    // Both saves use the same time, so the two archives must match byte for byte, extreme float
    // texts included.
    const auto archives = save_open_save(project, 1700000000, 1700000000);
    ASSERT_TRUE(archives);
    EXPECT_TRUE(archives->first == archives->second);
  }
}

// A plan of 100,000 traced rooms makes members far past 64 MiB; a file is written and read, as
// the program does.
TEST(SvjRoundTrip, ATracedPlanOf100000RoomsOpensAgain) {
  Project project = Project::make_default();
  Floor& ground = project.floors_mut()[0];
  ground.elements.reserve(100'000);
  for (int i = 0; i < 100'000; ++i) {
    Element& e = ground.elements.emplace_back();
    e.id = "room_" + std::to_string(i + 1);
    e.name = "Room " + std::to_string(i + 1);
    // Rooms are laid out 300 to a row, each an eight-point outline.
    const float x = static_cast<float>(i % 300) * 11.25f;
    const float y = static_cast<float>(i / 300) * 7.5f;
    Polygon p;
    p.points = {{x, y},         {x + 4, y},     {x + 4.5f, y + 1}, {x + 9, y + 1},
                {x + 9, y + 6}, {x + 3, y + 6}, {x + 3, y + 3.5f}, {x, y + 3.5f}};
    e.shape = std::move(p);
  }
  const testing::TempDir dir;
  const std::filesystem::path path = dir.path / "rooms.svj";
  ASSERT_TRUE(save_project(project, path, util::TestWallClock()));
  // 100 << 20 bytes is 100 MiB, so the archive really is past the size the test is about.
  EXPECT_GT(std::filesystem::file_size(path), std::uint64_t{100} << 20);
  const auto opened = load_project(path);
  ASSERT_TRUE(opened) << opened.error().to_string();
  // The config's room count confirms every element came through, not just equal vectors of some
  // shorter length.
  EXPECT_EQ(opened->config().floors.at(0).rooms.size(), 100'000u);
  EXPECT_TRUE(opened->floors() == project.floors());
  EXPECT_TRUE(opened->config() == project.config());
}

} // namespace
} // namespace plantora::document::svj
