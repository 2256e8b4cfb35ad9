// Reading archives back: what the writer produced, and archives put together by hand.
#include "document/floors_json.hpp"
#include "document/svj.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plantora::document::svj {
namespace {

// A hand-made archive of the given members; names are stored exactly as given.
std::string archive_of(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, content] : members) {
    // Each header is first filled by tar::fill_header with the placeholder name "x", the content
    // size and a fixed mtime; the real name is then put in by hand, so names such as
    // "./config.json" or "Config.json" reach the reader byte for byte.
    char h[tar::block_size];
    EXPECT_TRUE(tar::fill_header(h, "x", content.size(), 1700000000));
    // The whole 100-byte name field is cleared so no byte of the placeholder stays behind a
    // shorter name; a name longer than 100 bytes is cut at 100.
    std::memset(h, 0, 100);
    std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 100));
    unsigned sum = 0;
    // The checksum counts its own 8-byte field as spaces, so the value fill_header wrote must be
    // blanked before summing, and each byte is added unsigned.
    std::memset(h + 148, ' ', 8);
    for (char c : h)
      sum += static_cast<unsigned char>(c);
    // Seven octal digits always fit: 512 bytes of at most 255 each sum to at most 130560, which is
    // 377000 in octal, and snprintf's terminating zero fills the eighth byte of the field.
    std::snprintf(h + 148, 8, "%07o", sum);
    out.append(h, sizeof h);
    out.append(content);
    // Zero bytes up to padded_size keep the next header on a block boundary, as the reader
    // expects.
    out.append(tar::padded_size(content.size()) - content.size(), '\0');
  }
  // Two zero blocks end the archive.
  out.append(1024, '\0');
  return out;
}

// The smallest project.json that opens: a name and an index into the floors.
const std::string project_json = "{\"name\": \"P\", \"selected_floor_index\": 0}";

std::string floors_json_of(const Project& p) {
  return floors_to_json(p.floors());
}

// Writer output read straight back must give equal floors, config and name, with the index left at
// the first floor.
TEST(SvjReader, DefaultProjectRoundTrips) {
  Project project = Project::make_default();
  const util::TestWallClock clock;
  const auto bytes = save_project_to_bytes(project, clock);
  ASSERT_TRUE(bytes);
  const auto read = load_project_from_bytes(*bytes);
  ASSERT_TRUE(read) << read.error().to_string();
  EXPECT_EQ(read->name, project.name);
  EXPECT_EQ(read->floors(), project.floors());
  EXPECT_EQ(read->config(), project.config());
  EXPECT_EQ(read->selected_floor_index, 0u);
}

TEST(SvjReader, FileRoundTripAndMissingFile) {
  // The process id in the folder name keeps test runs on one machine from sharing a folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("svj_reader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Project project = Project::make_default();
  project.name = "House";
  const util::TestWallClock clock;
  ASSERT_TRUE(save_project(project, dir / "a.svj", clock));
  const auto read = load_project(dir / "a.svj");
  ASSERT_TRUE(read) << read.error().to_string();
  EXPECT_EQ(read->name, "House");
  const auto missing = load_project(dir / "nothing.svj");
  ASSERT_FALSE(missing);
  // A missing file reports the system's error text under the I/O kind, not the missing-member
  // kind.
  EXPECT_EQ(missing.error().to_string(), "I/O error: No such file or directory");
  std::filesystem::remove_all(dir);
}

struct HandMade {
  const char* what;
  std::vector<std::pair<std::string, std::string>> members;
  // An empty error marks a case that must open, so each case needs only one field to say what is
  // expected.
  std::string error; // shown form; empty: opens
};

TEST(SvjReader, HandMadeArchives) {
  Project two = Project::make_default();
  // The second floor is added before config and floors.json are made from it, so both texts
  // describe the same two floors.
  two.floors_mut().push_back(Floor("upper", "Upper"));
  const std::string config = *two.config().to_json_pretty();
  const std::string floors = floors_json_of(two);
  // Names are matched exactly, so "./config.json" and "Config.json" count as absent; every member,
  // even one the program does not use, must be UTF-8; floors.json is parsed, and its errors shown,
  // before a missing project.json is reported; and project.json may be a JSON array of name and
  // index.
  const std::vector<HandMade> cases = {
      {"minimal",
       {{"config.json", config}, {"floors.json", floors}, {"project.json", project_json}},
       ""},
      {"order does not matter",
       {{"project.json", project_json}, {"floors.json", floors}, {"config.json", config}},
       ""},
      {"nothing", {{"other.txt", "x"}}, "Missing file in archive: config.json"},
      {"dot slash",
       {{"./config.json", config}, {"floors.json", floors}, {"project.json", project_json}},
       "Missing file in archive: config.json"},
      {"letter case",
       {{"Config.json", config}, {"floors.json", floors}, {"project.json", project_json}},
       "Missing file in archive: config.json"},
      {"no floors",
       {{"config.json", config}, {"project.json", project_json}},
       "Missing file in archive: floors.json"},
      {"no project",
       {{"config.json", config}, {"floors.json", floors}},
       "Missing file in archive: project.json"},
      {"foreign member not UTF-8",
       {{"config.json", config},
        {"floors.json", floors},
        {"project.json", project_json},
        {"x.bin", "\xff\xfe"}},
       "I/O error: stream did not contain valid UTF-8"},
      {"kept member not UTF-8",
       {{"config.json", "\xc3"}},
       "I/O error: stream did not contain valid UTF-8"},
      {"floors.json empty",
       {{"config.json", config}, {"floors.json", "[]"}, {"project.json", project_json}},
       "Serialization error: floors.json holds no floor"},
      {"floors.json broken",
       {{"config.json", config}, {"floors.json", "[{"}},
       "Serialization error: EOF while parsing an object at line 1 column 2"},
      {"index missing",
       {{"config.json", config},
        {"floors.json", floors},
        {"project.json", "{\n  \"name\": \"P\"\n}"}},
       "Serialization error: missing field `selected_floor_index` at line 3 column 1"},
      {"project.json as array",
       {{"config.json", config}, {"floors.json", floors}, {"project.json", "[\"P\", 1]"}},
       ""},
  };
  for (const HandMade& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case's members become a fresh archive, read from memory with no file involved.
    const auto read = load_project_from_bytes(archive_of(c.members));
    if (c.error.empty()) {
      EXPECT_TRUE(read) << read.error().to_string();
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().to_string(), c.error);
    }
  }
}

// Two members named project.json: the later one is used, and its index 5, beyond the two floors,
// is brought down to 1, the last floor.
TEST(SvjReader, LaterMemberWinsAndIndexIsClamped) {
  Project two = Project::make_default();
  two.floors_mut().push_back(Floor("upper", "Upper"));
  const auto read = load_project_from_bytes(archive_of({
      {"config.json", *two.config().to_json_pretty()},
      {"floors.json", floors_json_of(two)},
      {"project.json", "{\"name\": \"first\", \"selected_floor_index\": 0}"},
      {"project.json", "{\"name\": \"second\", \"selected_floor_index\": 5}"},
  }));
  ASSERT_TRUE(read) << read.error().to_string();
  EXPECT_EQ(read->name, "second");
  EXPECT_EQ(read->selected_floor_index, 1u);
}

} // namespace
} // namespace plantora::document::svj
