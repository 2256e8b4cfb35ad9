// Project files from anywhere: cut short, hand-edited, other programs' files, hostile sizes.
#include "document/svj.hpp"

#include "support/deadline.hpp"
#include "support/file_size_limit.hpp"
#include "support/tar_craft.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plantora::document::svj {
namespace {

namespace fs = std::filesystem;

using namespace plantora::testing;

std::string default_archive() {
  Project p = Project::make_default();
  return *save_project_to_bytes(p, util::TestWallClock());
}

struct BadCase {
  const char* what;
  std::string bytes;
  std::string error; // shown form
};

TEST(SvjBadInput, RefusedWithAClearText) {
  const std::string good = default_archive();
  std::string second_damaged = good;
  second_damaged[good.find(std::string("floors/ground.svg\0", 18)) + 2] ^=
      1; // inside the second header
  // Beyond what libarchive takes for a name or an extended header.
  const std::string huge_name(std::size_t{2} << 20, 'n');
  std::string volume_labels;
  for (int i = 0; i < 40; ++i)
    volume_labels += tar_header("label", 0, 'V');
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(600, '\x01');

  const std::vector<BadCase> cases = {
      {"empty", "", "I/O error: the file is empty, not a project archive"},
      {"short text", "hello", "I/O error: Unrecognized archive format"},
      {"a picture", png, "I/O error: Unrecognized archive format"},
      {"damaged second header", second_damaged, "I/O error: Damaged tar archive"},
      {"size no number", tar_header("config.json", 0, '\0', "12x4"),
       "I/O error: Unrecognized archive format"},
      {"size beyond the file",
       tar_header("config.json", 0, '\0', std::string_view("\x80\0\0\0\0\0\0\x02\0\0\0\0", 12)),
       "I/O error: Truncated tar archive"},
      {"long name too long",
       tar_header("././@LongLink", huge_name.size(), 'L') + tar_padded(huge_name) +
           tar_header("x", 0) + std::string(1024, '\0'),
       "I/O error: Special header too large"},
      {"pax path too long",
       tar_header("pax", pax_record("path", huge_name).size(), 'x') +
           tar_padded(pax_record("path", huge_name)) + tar_header("x", 0) + std::string(1024, '\0'),
       "I/O error: Special header too large"},
      {"too many headers for one member", volume_labels + good,
       "I/O error: Too many special headers"},
      {"pax size beyond the file",
       tar_header("pax", pax_record("size", "999999").size(), 'x') +
           tar_padded(pax_record("size", "999999")) + tar_header("config.json", 0) +
           std::string(1024, '\0'),
       "I/O error: Truncated tar archive"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const auto read = load_project_from_bytes(c.bytes);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), c.error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

// The pax form (format 1.0): the map and the 10 stored bytes in the data, 2^40 bytes in all.
std::string pax_sparse(std::string_view name) {
  const std::string records =
      pax_record("GNU.sparse.major", "1") + pax_record("GNU.sparse.minor", "0") +
      pax_record("GNU.sparse.name", name) + pax_record("GNU.sparse.realsize", "1099511627776");
  std::string data = tar_padded("1\n1099511627766\n10\n") + "0123456789";
  return tar_header("pax", records.size(), 'x') + tar_padded(records) +
         tar_header("GNUSparseFile.0/x", data.size(), '0') + tar_padded(data);
}

// The other pax forms: a real size, with or without a map of the holes, for plain stored bytes.
std::string pax_real_size(std::string_view name, const std::string& records, char type = 'x') {
  return tar_header("pax", records.size(), type) + tar_padded(records) + tar_header(name, 10, '0') +
         tar_padded("0123456789");
}

const std::string star_real_size = pax_record("SCHILY.realsize", "1099511627776");

// Holes never stored must not be read as if they were; the program writes no sparse member.
TEST(SvjBadInput, SparseMembersAreRefusedKeptOrNot) {
  const std::string good = default_archive();
  const std::string members = good.substr(0, good.size() - 1024);
  for (const auto& [what, sparse] :
       {std::pair{"GNU, dropped", gnu_sparse_member("notes.txt", std::uint64_t{1} << 40)},
        {"GNU, kept", gnu_sparse_member("config.json", std::uint64_t{1} << 40)},
        {"pax, dropped", pax_sparse("notes.txt")},
        {"pax, kept", pax_sparse("config.json")},
        {"star real size, dropped", pax_real_size("notes.txt", star_real_size)},
        {"star real size, kept", pax_real_size("config.json", star_real_size)},
        {"star real size, Sun's header type", pax_real_size("notes.txt", star_real_size, 'X')},
        {"Solaris holes",
         pax_real_size("notes.txt",
                       pax_record("SUN.holesdata", " 0 1099511627766") + star_real_size)}}) {
    SCOPED_TRACE(what);
    const auto start = std::chrono::steady_clock::now();
    const auto read = [&] {
      const Deadline deadline(what, std::chrono::seconds(5));
      return load_project_from_bytes(members + sparse + std::string(1024, '\0'));
    }();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), "I/O error: sparse archive members are not supported");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  }
}

TEST(SvjBadInput, EveryCutOfAnArchiveFails) {
  const std::string good = default_archive();
  const std::size_t end_of_members = good.size() - 1024;
  for (std::size_t cut = 0; cut < end_of_members; cut += 7) {
    const auto read = load_project_from_bytes(std::string_view(good).substr(0, cut));
    ASSERT_FALSE(read) << cut;
    const auto kind = read.error().kind;
    // Cut at a member boundary the archive simply ends early, and a member is missing.
    EXPECT_TRUE(kind == SvjError::Kind::Io || kind == SvjError::Kind::MissingFile) << cut;
    if (cut % tar::block_size != 0) {
      EXPECT_EQ(kind, SvjError::Kind::Io) << cut << " " << read.error().to_string();
    }
  }
  // Without the two end blocks the archive still reads.
  EXPECT_TRUE(load_project_from_bytes(std::string_view(good).substr(0, end_of_members)));
}

class SvjBadFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("svj_bad_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SvjBadFiles, DirectoriesAndHugeFiles) {
  const auto dir = load_project(dir_);
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().to_string(), "I/O error: Is a directory");

  // Files of nothing (sparse files): one byte past what a save may write is refused by its size
  // before a byte is read; the largest a save may write is read (and found empty).
  const fs::path huge = dir_ / "huge.svj";
  for (const auto& [size, error] :
       {std::pair{tar::max_archive_bytes + 1,
                  "I/O error: the file is larger than 4 GiB, not a project archive"},
        {tar::max_archive_bytes, "Missing file in archive: config.json"}}) {
    std::ofstream(huge).close();
    fs::resize_file(huge, size);
    const auto start = std::chrono::steady_clock::now();
    const auto big = load_project(huge);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().to_string(), error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST_F(SvjBadFiles, AFullDiskLeavesTheEarlierFileWhole) {
  const fs::path target = dir_ / "p.svj";
  Project p = Project::make_default();
  ASSERT_TRUE(save_project(p, target, util::TestWallClock()));
  const auto before = fs::file_size(target);

  // A file-size limit makes the write fail part-way, as a full disk would.
  p.name = "Changed";
  const auto saved = [&] {
    const testing::FileSizeLimit limit(2048);
    EXPECT_TRUE(limit.ok());
    return save_project(p, target, util::TestWallClock());
  }();

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_string(), "I/O error: File too large");
  EXPECT_EQ(fs::file_size(target), before);
  const auto read = load_project(target);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, "Untitled Project");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

} // namespace
} // namespace plantora::document::svj
