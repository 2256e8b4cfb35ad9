// The bytes the archive writer produces, and the archive read back.
#include "document/svj.hpp"

#include "document/floors_json.hpp"
#include "exporting/floor_svg.hpp"
#include "util/atomic_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace plantora::document::svj {
namespace {

// Holds the name read from the header's first 100 bytes up to the first NUL, the content, and the
// full 512-byte header for byte-level checks.
struct Member {
  std::string name;
  std::string content;
  std::string header;
};

// Walks our own layout: header, content, padding; then exactly two NUL blocks.
std::vector<Member> members_of(const std::string& archive) {
  std::vector<Member> out;
  std::size_t pos = 0;
  // Stops at the first all-NUL block. The size is read as octal from the 11 bytes at offset 124,
  // and content is padded up to whole 512-byte blocks. For example, 61 bytes of content take one
  // block, so the next header starts 1024 bytes later.
  while (pos + 512 <= archive.size()) {
    const std::string header = archive.substr(pos, 512);
    if (header == std::string(512, '\0'))
      break;
    const std::size_t size = std::stoull(header.substr(124, 11), nullptr, 8);
    out.push_back({std::string(header.c_str(), strnlen(header.c_str(), 100)),
                   archive.substr(pos + 512, size), header});
    pos += 512 + (size + 511) / 512 * 512;
  }
  // After the last member there must be exactly two NUL blocks and nothing else.
  EXPECT_EQ(archive.size(), pos + 1024);
  EXPECT_EQ(archive.substr(pos), std::string(1024, '\0'));
  return out;
}

std::size_t rounded(std::size_t n) {
  // For example 0 gives 0, 1 gives 512, 512 gives 512 and 513 gives 1024.
  return (n + 511) / 512 * 512;
}

TEST(SvjWriter, DefaultProjectHasFiveMembersInOrder) {
  Project project = Project::make_default();
  const util::TestWallClock clock;
  const auto bytes = save_project_to_bytes(project, clock);
  ASSERT_TRUE(bytes) << bytes.error().to_string();
  const auto members = members_of(*bytes);
  ASSERT_EQ(members.size(), 5u);
  const char* names[] = {"config.json", "floors/ground.svg", "floors.json", "metadata.json",
                         "project.json"};
  // The total is the two end blocks plus, for each member, one header block and its padded
  // content.
  std::size_t expected_length = 1024;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(members[i].name, names[i]);
    expected_length += 512 + rounded(members[i].content.size());
  }
  EXPECT_EQ(bytes->size(), expected_length);
  EXPECT_EQ(members[0].content, *project.config().to_json_pretty());
  EXPECT_EQ(members[1].content, exporting::floor_to_svg(project.floors()[0]));
  EXPECT_EQ(members[2].content, floors_to_json(project.floors()));
  // The default test clock's time appears as both creation and modification time.
  EXPECT_EQ(members[3].content, "{\n  \"version\": \"1.0\",\n  \"app_name\": \"Plantora\",\n"
                                "  \"created_at\": \"1700000000\",\n"
                                "  \"modified_at\": \"1700000000\"\n}");
  EXPECT_EQ(members[4].content,
            "{\n  \"name\": \"Untitled Project\",\n  \"selected_floor_index\": 0\n}");
}

// Large members go out in many pieces; the file holds exactly the texts the whole-text writers
// make.
TEST(SvjWriter, AStreamedSaveHoldsTheWholeTexts) {
  Project project = Project::make_default();
  Floor& ground = project.floors_mut()[0];
  // 20,000 rooms make the floor texts large enough that floors.json goes out in more than four
  // pieces.
  for (int i = 0; i < 20'000; ++i) {
    drawing::Element& e = ground.elements.emplace_back();
    e.id = "room_" + std::to_string(i + 1);
    e.name = "Room " + std::to_string(i + 1);
    e.shape = drawing::Rect{static_cast<float>(i % 100) * 9.5f, static_cast<float>(i / 100), 8, 1};
  }
  int pieces = 0;
  // The callback counts pieces and always returns true, so the writer never stops early.
  write_floors_json(project.floors(), [&](std::string_view) { return ++pieces > 0; });
  EXPECT_GT(pieces, 4);

  const auto path = std::filesystem::temp_directory_path() /
                    ("plantora_streamed_" + std::to_string(::getpid()) + ".svj");
  ASSERT_TRUE(save_project(project, path, util::TestWallClock()));
  const auto bytes = util::read_file(path, std::size_t{1} << 30);
  std::filesystem::remove(path);
  ASSERT_TRUE(bytes);
  const auto members = members_of(*bytes);
  ASSERT_EQ(members.size(), 5u);
  EXPECT_TRUE(members[0].content == *project.config().to_json_pretty());
  EXPECT_TRUE(members[1].content == exporting::floor_to_svg(project.floors()[0]));
  EXPECT_TRUE(members[2].content == floors_to_json(project.floors()));
  // The streamed file must match the in-memory save byte for byte, given the same clock.
  EXPECT_EQ(*bytes, *save_project_to_bytes(project, util::TestWallClock()));
}

// A limit of the whole archive, end blocks included: what fits is written, what would pass it
// is stopped before it passes, and a streamed member's producer is told to stop.
TEST(SvjWriter, TheLimitStopsTheArchiveBeforeItPasses) {
  const util::TestWallClock clock;
  // Sends a 10,000-byte member as ten 1,000-byte pieces for as long as the sink accepts them, then
  // a 1-byte member, then the end blocks. pieces_taken counts the pieces that were accepted.
  const auto write = [&](std::uint64_t limit, int& pieces_taken) {
    tar::StringSink out;
    tar::TarWriter w(clock, out, limit);
    pieces_taken = 0;
    auto r = w.add_streamed("big", [&](const util::TextSink& to) {
      for (int i = 0; i < 10 && to(std::string(1000, 'x')); ++i)
        ++pieces_taken;
    });
    if (r)
      r = w.add("small", "y");
    if (r)
      r = w.finish();
    return std::pair{r, out.bytes};
  };
  // 512 header + 10,240 (10,000 padded to 20 blocks) + 512 header + 512 (one byte padded) + 1,024
  // end blocks = 12,800.
  const std::uint64_t whole = 512 + 10'240 + 512 + 512 + 1024;
  int taken = 0;
  const auto [fits, bytes] = write(whole, taken);
  ASSERT_TRUE(fits);
  EXPECT_EQ(bytes.size(), whole);
  EXPECT_EQ(members_of(bytes).at(0).content, std::string(10'000, 'x'));

  // At 12,799 both members still fit in 11,776 bytes, but the end blocks do not. finish fails, and
  // exactly the members are left in the output.
  const auto [end_blocks, partial] = write(whole - 1, taken);
  ASSERT_FALSE(end_blocks);
  EXPECT_EQ(end_blocks.error(),
            "the archive would be larger than 12799 bytes, the most a project file may hold");
  EXPECT_EQ(partial.size(), whole - 1024);

  // Three pieces give 512 + 3,000 bytes, but a fourth would pass 4,096. The producer is refused at
  // that point and stops after taking three.
  const auto [streamed, cut] = write(4096, taken);
  ASSERT_FALSE(streamed);
  EXPECT_EQ(taken, 3);
  EXPECT_LE(cut.size(), 4096u);

  EXPECT_EQ(tar::size_text(tar::max_archive_bytes), "4 GiB");
}

// A save stopped by the limit or by a full disk leaves the earlier file and no temporary file.
TEST(SvjWriter, AStoppedArchiveLeavesTheEarlierFile) {
  // A directory for this process alone, so the entry count below sees only this test's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("plantora_limit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto target = dir / "plan.svj";
  ASSERT_TRUE(util::write_file_atomic(target, "earlier"));
  const util::TestWallClock clock;
  // A 512-byte header plus 2,000 bytes of content already passes 2,048, so add fails and the
  // atomic write keeps the earlier file.
  const auto written = util::write_file_atomic(target, [&](int fd) {
    tar::FileSink sink(fd);
    tar::TarWriter w(clock, sink, 2048);
    return w.add("a", std::string(2000, 'x'));
  });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(),
            "the archive would be larger than 2048 bytes, the most a project file may hold");
  EXPECT_EQ(util::read_file(target, 100).value(), "earlier");
  // The only entry left is the target; no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(dir);
}

TEST(SvjWriter, ProjectJsonHeaderBytes) {
  Project project = Project::make_default();
  // At this clock the header holds size 61 as octal 75 and time 1700000000 as octal 14524770400.
  // The magic field at offset 257 holds "ustar" followed by two spaces and a NUL, and the other
  // bytes stay NUL.
  const util::TestWallClock clock(1700000000);
  const auto bytes = save_project_to_bytes(project, clock);
  ASSERT_TRUE(bytes);
  const std::string h = members_of(*bytes).at(4).header;
  std::string expected(512, '\0');
  std::memcpy(expected.data(), "project.json", 12);
  std::memcpy(expected.data() + 100, "0000644", 8);
  std::memcpy(expected.data() + 124, "00000000075", 12);
  std::memcpy(expected.data() + 136, "14524770400", 12);
  std::memcpy(expected.data() + 148, "0006772", 8);
  std::memcpy(expected.data() + 257, "ustar  ", 8);
  EXPECT_EQ(h, expected);
  EXPECT_EQ(members_of(*bytes).at(4).content.size(), 61u);
}

// A clock that moves on by a second each time it is read.
class TickingClock final : public util::WallClock {
public:
  // Returns the current value and then increments it, so successive reads give 100, 101, 102 and
  // so on.
  std::int64_t unix_seconds() const override { return now_++; }

private:
  mutable std::int64_t now_ = 100;
};

TEST(SvjWriter, EveryMemberReadsTheClock) {
  Project project = Project::make_default();
  const TickingClock clock;
  const auto bytes = save_project_to_bytes(project, clock);
  ASSERT_TRUE(bytes);
  std::vector<std::string> times;
  for (const Member& m : members_of(*bytes))
    times.push_back(m.header.substr(136, 11));
  // Neighbouring headers with different times show that the clock is read once per member, not
  // once per save.
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_NE(times[i], times[i - 1]);
}

TEST(SvjWriter, HugeTimesUseBase256AndNegativeTimesZero) {
  // 2^33 needs twelve octal digits, one more than the 11 available, so the time is written in
  // base-256 form. The first byte is 0x80, and the value follows big-endian, with 0x02 at offset
  // 143 and then four zero bytes.
  const util::TestWallClock far(std::int64_t{1} << 33);
  tar::StringSink big_out;
  tar::TarWriter big(far, big_out);
  ASSERT_TRUE(big.add("a", "x"));
  const std::string h = big_out.bytes.substr(0, 512);
  EXPECT_EQ(static_cast<unsigned char>(h[136]), 0x80);
  EXPECT_EQ(h.substr(137, 6), std::string(6, '\0'));
  EXPECT_EQ(h.substr(143, 5), std::string("\x02\x00\x00\x00\x00", 5));

  // A time before the epoch is written as zero.
  const util::TestWallClock before_1970(-5);
  tar::StringSink old_out;
  tar::TarWriter old(before_1970, old_out);
  ASSERT_TRUE(old.add("a", ""));
  EXPECT_EQ(old_out.bytes.substr(136, 12), std::string("00000000000\0", 12));
  // No padding follows empty content, and without finish no end blocks are written.
  EXPECT_EQ(old_out.bytes.size(), 512u); // an empty member is its header alone
}

TEST(SvjWriter, ContentOfWholeBlocksHasNoPadding) {
  const util::TestWallClock clock;
  tar::StringSink out;
  tar::TarWriter w(clock, out);
  const std::string block(512, 'x');
  // Content of exactly one block needs no padding, so the next header starts at 1024 with the name
  // "b".
  ASSERT_TRUE(w.add("a", block));
  ASSERT_TRUE(w.add("b", "y"));
  EXPECT_EQ(out.bytes.substr(1024, 1), "b");
}

// The default configuration with its floor's id changed.
std::string config_with_floor_id(const std::string& id) {
  FloorPlanConfig config = Project::make_default().config();
  config.floors[0].id = id;
  return config.to_json_pretty().value();
}

// An archive whose floor carries `id`, made without the project writer, which would refuse an id
// it cannot store.
std::string archive_with_floor_id(const std::string& id) {
  // Holds only the configuration, floors and project members, with no floor SVG and no metadata.
  // The cases that open expect this to be accepted.
  Project project = Project::make_default();
  project.floors_mut()[0].id = id;
  const util::TestWallClock clock;
  tar::StringSink out;
  tar::TarWriter w(clock, out);
  EXPECT_TRUE(w.add("config.json", project.config().to_json_pretty().value()));
  EXPECT_TRUE(w.add("floors.json", floors_to_json(project.floors())));
  EXPECT_TRUE(w.add("project.json", ProjectInfo{project.name, 0}.to_json()));
  EXPECT_TRUE(w.finish());
  return out.bytes;
}

struct IdCase {
  std::string id;
  std::string member; // empty: the id is refused
  std::string fault;  // the refusal, as opening shows it, and the writer's reason
  std::string writer_error;
};

// Every id that can name a member opens, saves and opens again; one that cannot is refused at
// the open with the id named, and the writer refuses it by the same rule.
TEST(SvjFloorIds, WhatOpensCanBeSaved) {
  // "floors/" + 89 characters + ".svg" makes 100 bytes, which fills the whole name field; 90
  // characters would need 101.
  const std::string id89(89, 'a');
  const std::string id90(90, 'a');
  // Backslashes become slashes, empty and "." parts are dropped, and a leading slash goes. A ".."
  // part is refused, while ".." with ".svg" appended forms the single name "...svg". The long id
  // is quoted only up to 64 characters followed by "...".
  const std::vector<IdCase> cases = {
      {id89, "floors/" + id89 + ".svg", "", ""},
      {"north/upper", "floors/north/upper.svg", "", ""},
      {"north\\upper", "floors/north/upper.svg", "", ""},
      {"a//./b", "floors/a/b.svg", "", ""},
      {"/x", "floors/x.svg", "", ""},
      {"..", "floors/...svg", "", ""},
      {"a/..", "floors/a/...svg", "", ""},
      {"C:x", "floors/C:x.svg", "", ""},
      {"", "floors/.svg", "", ""},
      {id90, "",
       "floor id \"" + std::string(64, 'a') + "\"... is not allowed: provided value is too long",
       "provided value is too long when setting path for floors/"},
      {"../x", "", "floor id \"../x\" is not allowed: paths in archives must not have `..`",
       "paths in archives must not have `..` when setting path for floors"},
      {"a\\..\\b", "",
       "floor id \"a\\\\..\\\\b\" is not allowed: paths in archives must not have `..`",
       "paths in archives must not have `..` when setting path for floors/a"},
      {std::string("a\0b", 3), "",
       "floor id \"a\\0b\" is not allowed: provided value contains a nul byte",
       "provided value contains a nul byte when setting path for floors/"},
  };
  const util::TestWallClock clock;
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string archive = archive_with_floor_id(c.id);
    // Each id is checked three ways: opening an archive, saving a project directly, and, for
    // refused ids, parsing the configuration alone.
    auto opened = load_project_from_bytes(archive);
    Project direct = Project::make_default();
    direct.floors_mut()[0].id = c.id;
    const auto written = save_project_to_bytes(direct, clock);
    if (c.member.empty()) {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().kind, SvjError::Kind::Serialization);
      EXPECT_TRUE(opened.error().message.starts_with(c.fault + " at line "))
          << opened.error().message;
      const auto config = FloorPlanConfig::from_json(config_with_floor_id(c.id));
      ASSERT_FALSE(config);
      EXPECT_EQ(config.error().message, c.fault);
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().message, c.writer_error);
      continue;
    }
    ASSERT_TRUE(opened) << opened.error().to_string();
    EXPECT_EQ(opened->floors()[0].id, c.id);
    // A saved id must give the expected member name and open again.
    const auto saved = save_project_to_bytes(*opened, clock);
    ASSERT_TRUE(saved) << saved.error().to_string();
    const Member m = members_of(*saved).at(1);
    EXPECT_EQ(m.name, c.member);
    // At exactly 100 bytes the name fills the field with no terminating NUL.
    if (c.member.size() == 100) {
      EXPECT_EQ(m.header.substr(0, 100), c.member);
    }
    EXPECT_TRUE(load_project_from_bytes(*saved));
  }
}

TEST(SvjWriter, AbsoluteNamesAreRefused) {
  const util::TestWallClock clock;
  tar::StringSink out;
  tar::TarWriter w(clock, out);
  // A leading slash, a leading backslash and a drive prefix are all refused, and nothing reaches
  // the output.
  for (const char* name : {"/etc/passwd", "\\x", "C:x"}) {
    const auto r = add_file_to_tar(w, name, "");
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().message, "paths in archives must be relative when setting path for ");
  }
  EXPECT_TRUE(out.bytes.empty());
}

} // namespace
} // namespace plantora::document::svj
