// The bytes the archive writer produces, and the archive read back.
#include "document/svj.hpp"

#include "document/floors_json.hpp"
#include "exporting/floor_svg.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace plantora::document::svj {
namespace {

struct Member {
  std::string name;
  std::string content;
  std::string header;
};

// Walks our own layout: header, content, padding; then exactly two NUL blocks.
std::vector<Member> members_of(const std::string& archive) {
  std::vector<Member> out;
  std::size_t pos = 0;
  while (pos + 512 <= archive.size()) {
    const std::string header = archive.substr(pos, 512);
    if (header == std::string(512, '\0'))
      break;
    const std::size_t size = std::stoull(header.substr(124, 11), nullptr, 8);
    out.push_back({std::string(header.c_str(), strnlen(header.c_str(), 100)),
                   archive.substr(pos + 512, size), header});
    pos += 512 + (size + 511) / 512 * 512;
  }
  EXPECT_EQ(archive.size(), pos + 1024);
  EXPECT_EQ(archive.substr(pos), std::string(1024, '\0'));
  return out;
}

std::size_t rounded(std::size_t n) {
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
  std::size_t expected_length = 1024;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(members[i].name, names[i]);
    expected_length += 512 + rounded(members[i].content.size());
  }
  EXPECT_EQ(bytes->size(), expected_length);
  EXPECT_EQ(members[0].content, *project.config().to_json_pretty());
  EXPECT_EQ(members[1].content, exporting::floor_to_svg(project.floors()[0]));
  EXPECT_EQ(members[2].content, floors_to_json(project.floors()));
  EXPECT_EQ(members[3].content, "{\n  \"version\": \"1.0\",\n  \"app_name\": \"Plantora\",\n"
                                "  \"created_at\": \"1700000000\",\n"
                                "  \"modified_at\": \"1700000000\"\n}");
  EXPECT_EQ(members[4].content,
            "{\n  \"name\": \"Untitled Project\",\n  \"selected_floor_index\": 0\n}");
}

TEST(SvjWriter, ProjectJsonHeaderBytes) {
  Project project = Project::make_default();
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
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_NE(times[i], times[i - 1]);
}

TEST(SvjWriter, HugeTimesUseBase256AndNegativeTimesZero) {
  const util::TestWallClock far(std::int64_t{1} << 33);
  tar::TarWriter big(far);
  ASSERT_TRUE(big.add("a", "x"));
  const std::string h = big.bytes().substr(0, 512);
  EXPECT_EQ(static_cast<unsigned char>(h[136]), 0x80);
  EXPECT_EQ(h.substr(137, 6), std::string(6, '\0'));
  EXPECT_EQ(h.substr(143, 5), std::string("\x02\x00\x00\x00\x00", 5));

  const util::TestWallClock before_1970(-5);
  tar::TarWriter old(before_1970);
  ASSERT_TRUE(old.add("a", ""));
  EXPECT_EQ(old.bytes().substr(136, 12), std::string("00000000000\0", 12));
  EXPECT_EQ(old.bytes().size(), 512u); // an empty member is its header alone
}

TEST(SvjWriter, ContentOfWholeBlocksHasNoPadding) {
  const util::TestWallClock clock;
  tar::TarWriter w(clock);
  const std::string block(512, 'x');
  ASSERT_TRUE(w.add("a", block));
  ASSERT_TRUE(w.add("b", "y"));
  EXPECT_EQ(w.bytes().substr(1024, 1), "b");
}

struct NameCase {
  std::string id;
  std::string member;  // empty: the save fails
  std::string message; // the shown form of the failure
};

TEST(SvjWriter, FloorIdsBecomeMemberNames) {
  const std::string id89(89, 'a');
  const std::vector<NameCase> cases = {
      {id89, "floors/" + id89 + ".svg", ""},
      {std::string(90, 'a'), "",
       "I/O error: provided value is too long when setting path for floors/"},
      {"north/upper", "floors/north/upper.svg", ""},
      {"north\\upper", "floors/north/upper.svg", ""},
      {"a//./b", "floors/a/b.svg", ""},
      {"../x", "", "I/O error: paths in archives must not have `..` when setting path for floors"},
      {std::string("a\0b", 3), "",
       "I/O error: provided value contains a nul byte when setting path for floors/"},
  };
  const util::TestWallClock clock;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.id);
    Project project = Project::make_default();
    project.floors_mut()[0].id = c.id;
    const auto bytes = save_project_to_bytes(project, clock);
    if (c.member.empty()) {
      ASSERT_FALSE(bytes);
      EXPECT_EQ(bytes.error().to_string(), c.message);
      continue;
    }
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    const Member m = members_of(*bytes).at(1);
    EXPECT_EQ(m.name, c.member);
    if (c.member.size() == 100) {
      EXPECT_EQ(m.header.substr(0, 100), c.member);
    }
  }
}

TEST(SvjWriter, AbsoluteNamesAreRefused) {
  const util::TestWallClock clock;
  tar::TarWriter w(clock);
  for (const char* name : {"/etc/passwd", "\\x", "C:x"}) {
    const auto r = add_file_to_tar(w, name, "");
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().message, "paths in archives must be relative when setting path for ");
  }
  EXPECT_TRUE(w.bytes().empty());
}

} // namespace
} // namespace plantora::document::svj
