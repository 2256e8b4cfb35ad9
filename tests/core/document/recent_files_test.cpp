/*
 * Tests read_recent_files, write_recent_files and recent_files_json on real files in a temporary
 * directory of their own for each test. Reading gives an empty list for a missing or unreadable
 * file and for any text that is not exactly a JSON array of strings. Otherwise it drops entries
 * whose path does not exist, keeps order and duplicates, and never writes. Writing creates missing
 * parent folders and pretty-prints with escapes. It refuses a path that is not UTF-8 and then
 * leaves the file as it was.
 */
#include "document/recent_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace plantora::document {
namespace {

namespace fs = std::filesystem;

class RecentFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests out of each other's
    // directories.
    dir = fs::temp_directory_path() /
          ("plantora-recent-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first means each test starts with only the files made below, even if an earlier run
    // left something behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    touch(dir / "a.svj");
    touch(dir / "b.svj");
    fs::create_directories(dir / "folder");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  void write_list(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string quoted(const fs::path& p) const { return "\"" + p.string() + "\""; }
  std::string contents() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  // A placeholder: each test assigns file before reading or writing the list.
  fs::path file = fs::temp_directory_path() / "unused";
};

TEST_F(RecentFilesTest, AnythingButAnArrayOfStringsGivesAnEmptyList) {
  file = dir / "recent_files.json";
  const std::string a = quoted(dir / "a.svj");
  // Cases: empty or blank text, an object, null, a bare string, a non-string or nested entry, an
  // unclosed array, trailing text or a trailing comma, a leading byte order mark, and an invalid
  // UTF-8 byte inside or after the array.
  const std::string cases[] = {
      "",
      "   ",
      "{}",
      "null",
      a,
      "[" + a + ", 2]",
      "[" + a + ", null]",
      "[" + a + ", [" + a + "]]",
      "[" + a,
      "[" + a + "] x",
      "[" + a + "][]",
      "[" + a + ",]",
      "\xef\xbb\xbf[" + a + "]",
      "[\"" + (dir / "a.svj").string() + "\xff\"]",
      "[" + a + "] \xc3",
  };
  for (const auto& text : cases) {
    write_list(text);
    EXPECT_TRUE(read_recent_files(file).empty()) << text;
  }
  EXPECT_TRUE(read_recent_files(dir / "missing.json").empty());
  EXPECT_TRUE(read_recent_files(dir).empty()) << "a folder is no readable file";
  // With no location given, the result is also an empty list.
  EXPECT_TRUE(read_recent_files(std::nullopt).empty());
}

TEST_F(RecentFilesTest, KeepsExistingEntriesInOrderWithoutLimit) {
  file = dir / "recent_files.json";
  // A dangling link and a link to an existing file, to show that existence is checked through
  // links.
  fs::create_symlink(dir / "gone.svj", dir / "dangling.svj");
  fs::create_symlink(dir / "a.svj", dir / "link.svj");
  std::string text = " [\n  " + quoted(dir / "b.svj") + ",\n" + quoted(dir / "gone.svj") + "," +
                     quoted(dir / "folder") + "," + quoted(dir / "dangling.svj") + "," +
                     quoted(dir / "link.svj") + ",\"\"," + quoted(dir / "a.svj") + "," +
                     quoted(dir / "b.svj");
  for (int i = 0; i < 12; ++i) {
    touch(dir / ("n" + std::to_string(i)));
    text += "," + quoted(dir / ("n" + std::to_string(i)));
  }
  write_list(text + "]\n");

  // The missing file, the dangling link and the empty string are dropped. The folder, the link and
  // the repeated b.svj stay, and all 17 kept entries show there is no cap on the list length.
  std::vector<fs::path> expected{dir / "b.svj", dir / "folder", dir / "link.svj", dir / "a.svj",
                                 dir / "b.svj"};
  for (int i = 0; i < 12; ++i) {
    expected.push_back(dir / ("n" + std::to_string(i)));
  }
  EXPECT_EQ(read_recent_files(file), expected);
  // Reading never rewrites the file.
  EXPECT_EQ(contents(), text + "]\n");
}

TEST_F(RecentFilesTest, WritesPrettyPrintedJsonThatReadsBack) {
  file = dir / "new" / "plantora" / "recent_files.json";
  // An empty list is written as "[]" with no newline, after the nested folders are created.
  ASSERT_TRUE(write_recent_files(file, {}).has_value());
  EXPECT_EQ(contents(), "[]");

  const fs::path odd = dir / "say \"hi\"\\ \x01.svj";
  touch(odd);
  ASSERT_TRUE(write_recent_files(file, {dir / "b.svj", odd}).has_value());
  EXPECT_EQ(contents(), "[\n  \"" + (dir / "b.svj").string() + "\",\n  \"" + dir.string() +
                            "/say \\\"hi\\\"\\\\ \\u0001.svj\"\n]");
  EXPECT_EQ(read_recent_files(file), (std::vector<fs::path>{dir / "b.svj", odd}));
}

TEST_F(RecentFilesTest, APathThatIsNotUtf8WritesNothing) {
  file = dir / "recent_files.json";
  write_list("[]");
  // One bad path makes the whole JSON nullopt. The failed write leaves the existing "[]" in place.
  EXPECT_EQ(recent_files_json({dir / "a.svj", dir / "bad\xff.svj"}), std::nullopt);
  EXPECT_FALSE(write_recent_files(file, {dir / "bad\xff.svj"}).has_value());
  EXPECT_EQ(contents(), "[]");
}

} // namespace
} // namespace plantora::document
