#include "util/atomic_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace plantora::util {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("plantora_atomic_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  fs::path dir_;
};

TEST_F(AtomicFile, WritesAndReplaces) {
  const fs::path target = dir_ / "plan.svj";
  ASSERT_TRUE(write_file_atomic(target, std::string("first\0bytes", 11)));
  EXPECT_EQ(read_file(target, 100).value(), std::string("first\0bytes", 11));
  ASSERT_TRUE(write_file_atomic(target, ""));
  EXPECT_EQ(read_file(target, 100).value(), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"plan.svj"});
}

TEST_F(AtomicFile, LongTargetNameStillFits) {
  const fs::path target = dir_ / std::string(250, 'n');
  ASSERT_TRUE(write_file_atomic(target, "x"));
  EXPECT_EQ(read_file(target, 10).value(), "x");
}

TEST_F(AtomicFile, FailedRenameLeavesTargetAndNoTemporary) {
  const fs::path target = dir_ / "occupied";
  fs::create_directories(target);
  put(target / "inside", "kept");

  const auto result = write_file_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  EXPECT_EQ(read_file(target / "inside", 100).value(), "kept");
  EXPECT_EQ(entries(), std::vector<std::string>{"occupied"});
}

TEST_F(AtomicFile, FailedWriteLeavesEarlierFile) {
  const fs::path target = dir_ / "plan.svj";
  put(target, "earlier");

  // A file-size limit makes the write itself fail part-way.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = write_file_atomic(target, std::string(5000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(result);
  EXPECT_EQ(read_file(target, 100).value(), "earlier");
  EXPECT_EQ(entries(), std::vector<std::string>{"plan.svj"});
}

TEST_F(AtomicFile, ALinkStaysALinkAndTheFileKeepsItsRights) {
  fs::create_directories(dir_ / "real");
  put(dir_ / "real" / "plan.svj", "old");
  fs::permissions(dir_ / "real" / "plan.svj", fs::perms::owner_read | fs::perms::owner_write);
  // A relative link, reached through a second link.
  fs::create_symlink("real/plan.svj", dir_ / "link.svj");
  fs::create_symlink(dir_ / "link.svj", dir_ / "link2.svj");

  ASSERT_TRUE(write_file_atomic(dir_ / "link2.svj", "new"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.svj"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.svj"));
  EXPECT_EQ(read_file(dir_ / "real" / "plan.svj", 100).value_or(""), "new");
  EXPECT_EQ(fs::status(dir_ / "real" / "plan.svj").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.svj", "link2.svj", "real"}));

  // A link to a file not yet there creates that file.
  fs::create_symlink("real/new.svj", dir_ / "dangling.svj");
  ASSERT_TRUE(write_file_atomic(dir_ / "dangling.svj", "x"));
  EXPECT_EQ(read_file(dir_ / "real" / "new.svj", 100).value_or(""), "x");
}

TEST_F(AtomicFile, MissingFolderIsAnError) {
  const auto result = write_file_atomic(dir_ / "no" / "such" / "file", "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No such file or directory");
}

TEST_F(AtomicFile, ReadIsBounded) {
  const fs::path p = dir_ / "f";
  put(p, "0123456789");
  EXPECT_EQ(read_file(p, 10).value(), "0123456789");
  EXPECT_FALSE(read_file(p, 9).has_value());
  EXPECT_FALSE(read_file(dir_ / "missing", 10).has_value());
  EXPECT_FALSE(read_file(dir_, 10).has_value());
}

} // namespace
} // namespace plantora::util

namespace plantora::util {
namespace {

TEST(AtomicFileLinks, ReplacesTheFileALinkNamesAndKeepsItsPermissions) {
  const fs::path dir =
      fs::temp_directory_path() / ("plantora_atomic_link_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "real");
  const fs::path file = dir / "real" / "p.svj";
  std::ofstream(file) << "old";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/p.svj", dir / "link.svj");

  ASSERT_TRUE(write_file_atomic(dir / "link.svj", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.svj"));
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

} // namespace
} // namespace plantora::util
