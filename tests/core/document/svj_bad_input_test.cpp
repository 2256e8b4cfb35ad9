// Project files from anywhere: cut short, hand-edited, other programs' files, hostile sizes.
#include "document/svj.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace plantora::document::svj {
namespace {

namespace fs = std::filesystem;

std::string default_archive() {
  Project p = Project::make_default();
  return *save_project_to_bytes(p, util::TestWallClock());
}

// The checksum of a header block made right again after an edit.
void fix_checksum(char* h) {
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < tar::block_size; ++i)
    sum += static_cast<unsigned char>(h[i]);
  std::snprintf(h + 148, 8, "%07o", sum);
}

// A header of our writer with one field overwritten and the checksum made right again.
std::string header(std::string_view name, std::uint64_t size, char type = '\0',
                   std::string_view size_field = {}) {
  char h[tar::block_size];
  EXPECT_TRUE(tar::fill_header(h, name, size, 0));
  h[156] = type;
  if (!size_field.empty())
    std::memcpy(h + 124, size_field.data(), size_field.size());
  fix_checksum(h);
  return std::string(h, sizeof h);
}

std::string padded(std::string content) {
  content.append(tar::padded_size(content.size()) - content.size(), '\0');
  return content;
}

std::string pax_record(std::string_view key, std::string_view value) {
  // The length counts its own digits.
  std::size_t len = key.size() + value.size() + 3;
  len += std::to_string(len).size();
  len = key.size() + value.size() + 3 + std::to_string(len).size();
  return std::to_string(len) + " " + std::string(key) + "=" + std::string(value) + "\n";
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
  const std::string huge_name(70000, 'n');
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(600, '\x01');

  const std::vector<BadCase> cases = {
      {"empty", "", "I/O error: the file is empty, not a project archive"},
      {"short text", "hello", "I/O error: not a tar archive: shorter than one header block"},
      {"a picture", png, "I/O error: not a tar archive: header checksum mismatch"},
      {"damaged second header", second_damaged,
       "I/O error: damaged archive: header checksum mismatch at byte " +
           std::to_string(good.find(std::string("floors/ground.svg\0", 18)))},
      {"size no number", header("config.json", 0, '\0', "12x4"),
       "I/O error: damaged archive: the size field is no number at byte 0"},
      {"size beyond the file",
       header("config.json", 0, '\0', std::string_view("\x80\0\0\0\0\0\0\x02\0\0\0\0", 12)),
       "I/O error: truncated archive: a member claims 8589934592 bytes where 0 remain at byte 0"},
      {"long name too long",
       header("././@LongLink", huge_name.size(), 'L') + padded(huge_name) + header("x", 0) +
           std::string(1024, '\0'),
       "I/O error: member name longer than 65536 bytes at byte 0"},
      {"pax path too long",
       header("pax", pax_record("path", huge_name).size(), 'x') +
           padded(pax_record("path", huge_name)) + header("x", 0) + std::string(1024, '\0'),
       "I/O error: member name longer than 65536 bytes at byte 0"},
      {"pax record length wrong", header("pax", 12, 'x') + padded("99 path=abc\n") + header("x", 0),
       "I/O error: damaged archive: bad extended header record at byte 0"},
      {"pax size beyond the file",
       header("pax", pax_record("size", "999999").size(), 'x') +
           padded(pax_record("size", "999999")) + header("config.json", 0) +
           std::string(1024, '\0'),
       "I/O error: truncated archive: a member claims 999999 bytes where 1024 remain at byte 1024"},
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

// 2^40 in the GNU base-256 form of a 12-byte field.
const std::string_view two_to_the_40("\x80\0\0\0\0\0\x01\0\0\0\0\0", 12);

// An old GNU sparse member: 10 stored bytes at the end of a file of 2^40 bytes of holes.
std::string gnu_sparse(std::string_view name) {
  std::string h = header(name, 10, 'S');
  std::memcpy(h.data() + 386, "\x80\0\0\0\0\0\0\xff\xff\xff\xff\xf6", 12); // offset
  std::memcpy(h.data() + 398, "00000000012", 12);                          // bytes
  std::memcpy(h.data() + 483, two_to_the_40.data(), 12);                   // real size
  fix_checksum(h.data());
  return h + padded("0123456789");
}

// The pax form (format 1.0): the map and the 10 stored bytes in the data, 2^40 bytes in all.
std::string pax_sparse(std::string_view name) {
  const std::string records =
      pax_record("GNU.sparse.major", "1") + pax_record("GNU.sparse.minor", "0") +
      pax_record("GNU.sparse.name", name) + pax_record("GNU.sparse.realsize", "1099511627776");
  std::string data = padded("1\n1099511627766\n10\n") + "0123456789";
  return header("pax", records.size(), 'x') + padded(records) +
         header("GNUSparseFile.0/x", data.size(), '0') + padded(data);
}

// The other pax forms: a real size, or a map of the holes, given for plain stored bytes.
std::string pax_real_size(std::string_view name, std::string_view key, std::string_view value) {
  const std::string records = pax_record(key, value);
  return header("pax", records.size(), 'x') + padded(records) + header(name, 10, '0') +
         padded("0123456789");
}

// Holes never stored must not be read as if they were; the program writes no sparse member.
TEST(SvjBadInput, SparseMembersAreRefusedKeptOrNot) {
  const std::string good = default_archive();
  const std::string members = good.substr(0, good.size() - 1024);
  for (const auto& [what, sparse] :
       {std::pair{"GNU, dropped", gnu_sparse("notes.txt")},
        {"GNU, kept", gnu_sparse("config.json")},
        {"pax, dropped", pax_sparse("notes.txt")},
        {"pax, kept", pax_sparse("config.json")},
        {"star real size, dropped", pax_real_size("notes.txt", "SCHILY.realsize", "1099511627776")},
        {"star real size, kept", pax_real_size("config.json", "SCHILY.realsize", "1099511627776")},
        {"Solaris holes", pax_real_size("notes.txt", "SUN.holesdata", "0 1099511627766")}}) {
    SCOPED_TRACE(what);
    const auto start = std::chrono::steady_clock::now();
    const auto read = load_project_from_bytes(members + sparse + std::string(1024, '\0'));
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
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 2048;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  p.name = "Changed";
  const auto saved = save_project(p, target, util::TestWallClock());
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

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
