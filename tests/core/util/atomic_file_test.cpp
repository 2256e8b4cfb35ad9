/*
 * Exercises write_file_atomic and read_file on real files, each test in a private temporary
 * folder. A save either replaces the target whole or, when the target is hard-linked, rewrites it
 * in place with a backup beside it. The tests check that a failed, thrown or killed save leaves
 * the earlier contents, and that links, owners, groups and modes survive. They also check that
 * targets which are not regular files are refused, and that the next good save removes leftovers
 * of dead writers. Permission and ownership cases run in child processes as other users when the
 * tests run as root.
 */
#include "util/atomic_file.hpp"
#include "util/temp_beside.hpp"

#include "support/file_size_limit.hpp"
#include "support/run_as.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plantora::util {
namespace {

namespace fs = std::filesystem;

// The user that the permission tests take on when they run as root ("nobody").
constexpr uid_t plain_user = 65534;

// Each test gets its own folder, named by process id and test name, emptied before and removed
// after, so entries() sees only what the test and the code under test left.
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

  // Sorted names in the folder, used to prove that no temporary or backup file remains.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Binary mode, so the bytes land exactly as given.
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  fs::path dir_;
};

TEST_F(AtomicFile, WritesAndReplaces) {
  const fs::path target = dir_ / "plan.svj";
  // The length is given because the text holds a NUL; read_file must return all 11 bytes.
  ASSERT_TRUE(write_file_atomic(target, std::string("first\0bytes", 11)));
  EXPECT_EQ(read_file(target, 100).value(), std::string("first\0bytes", 11));
  // An empty save still replaces the contents.
  ASSERT_TRUE(write_file_atomic(target, ""));
  EXPECT_EQ(read_file(target, 100).value(), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"plan.svj"});
}

TEST_F(AtomicFile, LongTargetNameStillFits) {
  // 250 bytes is near the usual 255-byte name limit, leaving little room for a temporary name
  // beside it; the save must still succeed.
  const fs::path target = dir_ / std::string(250, 'n');
  ASSERT_TRUE(write_file_atomic(target, "x"));
  EXPECT_EQ(read_file(target, 10).value(), "x");
}

TEST_F(AtomicFile, ATargetThatIsNoRegularFileIsRefusedAndKept) {
  fs::create_directories(dir_ / "occupied");
  put(dir_ / "occupied" / "inside", "kept");
  // A FIFO, reached both directly and through a relative link, next to a folder holding a file.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir_ / "to-pipe");
  const std::pair<const char*, const char*> cases[] = {
      {"occupied", "Is a directory"},
      {"pipe", "Not a regular file"},
      {"to-pipe", "Not a regular file"},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    const auto result = write_file_atomic(dir_ / name, "new");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), error);
  }
  // Nothing was replaced: the folder keeps its file, and the pipe is still a FIFO rather than a
  // link or a regular file.
  EXPECT_EQ(read_file(dir_ / "occupied" / "inside", 100).value(), "kept");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "pipe")));
  EXPECT_EQ(entries(), (std::vector<std::string>{"occupied", "pipe", "to-pipe"}));
}

// Full disk, as a file-size limit makes the write fail part-way: both by rename and in place.
TEST_F(AtomicFile, FailedWriteLeavesEarlierFile) {
  const fs::path target = dir_ / "plan.svj";
  // Once with a single name, saved by rename, and once hard-linked, which is written in place.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "hard-linked" : "single");
    put(target, "earlier");
    if (linked)
      fs::create_hard_link(target, dir_ / "other.svj");

    const auto result = [&] {
      // Files may grow to 1000 bytes only while this object lives, so the reads and puts after the
      // lambda are not limited.
      const testing::FileSizeLimit limit(1000);
      EXPECT_TRUE(limit.ok());
      return write_file_atomic(target, std::string(5000, 'x'));
    }();

    ASSERT_FALSE(result);
    // The 5000-byte write runs past the limit and reports the file-size error text.
    EXPECT_EQ(result.error(), "File too large");
    EXPECT_EQ(read_file(target, 100).value(), "earlier");
    // Both names of the linked file still hold the earlier contents, and no temporary file is
    // left.
    if (linked) {
      EXPECT_EQ(read_file(dir_ / "other.svj", 100).value(), "earlier");
      EXPECT_EQ(entries(), (std::vector<std::string>{"other.svj", "plan.svj"}));
    } else {
      EXPECT_EQ(entries(), std::vector<std::string>{"plan.svj"});
    }
  }
}

TEST_F(AtomicFile, ALinkStaysALinkAndTheFileKeepsItsRights) {
  fs::create_directories(dir_ / "real");
  put(dir_ / "real" / "plan.svj", "old");
  fs::permissions(dir_ / "real" / "plan.svj", fs::perms::owner_read | fs::perms::owner_write);
  // A relative link, reached through a second link.
  fs::create_symlink("real/plan.svj", dir_ / "link.svj");
  // An absolute link to a relative link; the relative part resolves against the folder holding
  // link.svj.
  fs::create_symlink(dir_ / "link.svj", dir_ / "link2.svj");

  ASSERT_TRUE(write_file_atomic(dir_ / "link2.svj", "new"));
  // Both links survive, so the save replaced the file at the end of the chain and kept its 0600
  // mode.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.svj"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.svj"));
  EXPECT_EQ(read_file(dir_ / "real" / "plan.svj", 100).value_or(""), "new");
  EXPECT_EQ(fs::status(dir_ / "real" / "plan.svj").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.svj", "link2.svj", "real"}));

  // A link to a file not yet there creates that file.
  fs::create_symlink("real/new.svj", dir_ / "dangling.svj");
  // The dangling link's missing target is created, and the link itself is not replaced.
  ASSERT_TRUE(write_file_atomic(dir_ / "dangling.svj", "x"));
  EXPECT_EQ(read_file(dir_ / "real" / "new.svj", 100).value_or(""), "x");
}

TEST_F(AtomicFile, MissingFolderIsAnError) {
  const auto result = write_file_atomic(dir_ / "no" / "such" / "file", "x");
  ASSERT_FALSE(result);
  // The missing folder is reported with its system error text.
  EXPECT_EQ(result.error(), "No such file or directory");
}

TEST_F(AtomicFile, ReadIsBounded) {
  const fs::path p = dir_ / "f";
  put(p, "0123456789");
  // The limit is inclusive: ten bytes fit a limit of 10 but not of 9; a missing path and a folder
  // are errors too.
  EXPECT_EQ(read_file(p, 10).value(), "0123456789");
  EXPECT_FALSE(read_file(p, 9).has_value());
  EXPECT_FALSE(read_file(dir_ / "missing", 10).has_value());
  EXPECT_FALSE(read_file(dir_, 10).has_value());
}

using testing::Identity;
using testing::run_as;

// `write` as an unprivileged user: in a child process when the tests run as root, since root may
// write any file, else right here.
std::optional<std::string>
as_plain_user(const std::function<std::expected<void, std::string>()>& write) {
  // When not root, the current user is already unprivileged; the result is an empty string on
  // success and the error text otherwise.
  if (::geteuid() != 0) {
    const auto r = write();
    return r ? std::string() : r.error();
  }
  // As root, runs the write in a child as nobody with no extra groups; an empty optional means
  // that could not be done.
  return run_as({plain_user, plain_user, {}}, write);
}

TEST_F(AtomicFile, AFileTheUserMayNotWriteIsLeftAsItIs) {
  // Lets the plain user create files here, so only the target's own mode can refuse the save.
  fs::permissions(dir_, fs::perms::all); // the folder is the user's to write in
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? plain_user : ::geteuid();
  struct Case {
    const char* name;
    fs::perms mode;
    bool owned_by_user;
    const char* error; // "" when the save goes through
  };
  // read-only is owned but not writable and is refused even though the folder is writable; theirs
  // is writable only by its owner, who is someone else; mine is 0600, owned, and saved.
  const Case cases[] = {
      {"read-only.svj", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       true, "Permission denied"},
      {"theirs.svj",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::others_read,
       false, "Permission denied"},
      {"mine.svj", fs::perms::owner_read | fs::perms::owner_write, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.owned_by_user && !root)
      continue; // only root can give a file to someone else
    const fs::path target = dir_ / c.name;
    put(target, "earlier");
    fs::permissions(target, c.mode);
    if (c.owned_by_user) {
      // Hands the file to the saving user and leaves its group as it is (-1).
      ASSERT_EQ(::chown(target.c_str(), user, static_cast<gid_t>(-1)), 0);
    }
    const auto result = as_plain_user([&] { return write_file_atomic(target, "new"); });
    if (!result)
      GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(*result, c.error);
    // An empty expected error means the save went through, so the file must read new.
    EXPECT_EQ(read_file(target, 100).value(), *c.error ? "earlier" : "new");
    // Whether refused or not, the file keeps the mode it was given.
    EXPECT_EQ(fs::status(target).permissions(), c.mode);
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"mine.svj", "read-only.svj", "theirs.svj"}));
}

// A writer killed mid-save leaves its temporary file; the next good save of the same target
// takes away those whose process is gone, and nothing else.
TEST_F(AtomicFile, LeftoversOfKilledSavesGoWithTheNextGoodSave) {
  // A child that exits at once and is reaped, so its pid belongs to no running process.
  const pid_t gone = ::fork();
  if (gone == 0)
    ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);

  const fs::path target = dir_ / "plan.svj";
  // A leftover of that dead process for this target, which the good save must remove.
  const std::string left = temp_name(target, gone, 3);
  // Near misses that must stay: a live pid (this test's own), another target's leftover, a counter
  // that is not a number, an extra suffix, and a name without the leading dot.
  const std::vector<std::string> kept = {
      temp_name(target, ::getpid(), 9),       // a save still running
      temp_name(dir_ / "other.svj", gone, 1), // another target's
      ".plan.svj." + std::to_string(gone) + ".x.tmp",
      ".plan.svj." + std::to_string(gone) + ".3.tmp.bak",
      "plan.svj." + std::to_string(gone) + ".3.tmp",
  };
  put(dir_ / left, "half an archive");
  for (const std::string& name : kept)
    put(dir_ / name, "x");
  // A folder and a link under leftover names are not regular files, and they are kept too.
  fs::create_directory(dir_ / temp_name(target, gone, 4));
  fs::create_symlink("plan.svj", dir_ / temp_name(target, gone, 5));

  // A failed save removes nothing.
  const auto failed = write_file_atomic(
      target, [](int) -> std::expected<void, std::string> { return std::unexpected("no"); });
  ASSERT_FALSE(failed);
  EXPECT_TRUE(fs::exists(dir_ / left));

  // Only the dead process's regular leftover for this target is gone after this save.
  ASSERT_TRUE(write_file_atomic(target, "whole"));
  std::vector<std::string> expected = kept;
  expected.push_back("plan.svj");
  expected.push_back(temp_name(target, gone, 4));
  expected.push_back(temp_name(target, gone, 5));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}

// A project in a folder shared by a group, saved by another member, by its owner and by root:
// the file stays its owner's, in its group, with its mode, and its owner can still open it.
TEST_F(AtomicFile, AGroupFileKeepsItsOwnerGroupAndMode) {
  // Handing files to other users needs root.
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can hand files to other users";
  constexpr uid_t owner = 1001;
  constexpr gid_t group = 3000;
  const fs::path folder = dir_ / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
  // Mode 0770, so any group member may create files in the folder.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all);
  const fs::path target = folder / "plan.svj";
  const struct {
    const char* name;
    Identity saver;
  } cases[] = {
      {"another member", {1002, 1002, {group}}},
      {"the owner", {owner, owner, {group}}},
      {"root", {0, 0, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(target, "earlier");
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    // Each case starts from the owner's file, in the group, with mode 0660.
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    const std::string text = std::string("saved by ") + c.name;

    // Saved as that identity in a child; an empty text means success.
    const auto saved = run_as(c.saver, [&] { return write_file_atomic(target, text); });
    if (!saved)
      GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(*saved, "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // The 07777 mask keeps the set-id and sticky bits in the comparison, not only the rwx bits.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    // The owner must still be able to read back exactly what was saved.
    const auto opened = run_as({owner, owner, {group}}, [&]() -> std::expected<void, std::string> {
      auto read = read_file(target, 100);
      if (!read)
        return std::unexpected(read.error());
      if (*read != text)
        return std::unexpected("read " + *read);
      return {};
    });
    EXPECT_EQ(opened.value_or("no child"), "");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
      left.push_back(e.path().filename().string());
    // No temporary file is left in the shared folder.
    EXPECT_EQ(left, std::vector<std::string>{"plan.svj"});
  }
}

TEST_F(AtomicFile, AHardLinkedFileStaysOneFile) {
  const fs::path target = dir_ / "plan.svj";
  put(target, "earlier");
  fs::create_hard_link(target, dir_ / "same.svj");

  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(read_file(dir_ / "same.svj", 100).value(), "new");
  // The link count stays 2 and both names are the same file, so the save wrote into the existing
  // file rather than renaming a new one over it.
  EXPECT_EQ(fs::hard_link_count(target), 2u);
  EXPECT_TRUE(fs::equivalent(target, dir_ / "same.svj"));

  // A filler that fails after writing puts the earlier contents back.
  const auto failed = write_file_atomic(target, [](int fd) -> std::expected<void, std::string> {
    (void)write_all(fd, "half");
    return std::unexpected("stopped");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "stopped");
  EXPECT_EQ(read_file(dir_ / "same.svj", 100).value(), "new");
  // No backup or temporary file remains after the restore.
  EXPECT_EQ(entries(), (std::vector<std::string>{"plan.svj", "same.svj"}));

  // So does one that runs out of memory after writing, and the next save still has them.
  for (int save = 0; save < 2; ++save) {
    // The exception reaches the caller instead of being turned into an error value.
    EXPECT_THROW((void)write_file_atomic(target,
                                         [](int fd) -> std::expected<void, std::string> {
                                           (void)write_all(fd, "half");
                                           throw std::bad_alloc();
                                         }),
                 std::bad_alloc);
    EXPECT_EQ(read_file(dir_ / "same.svj", 100).value(), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"plan.svj", "same.svj"}));
  }
}

TEST_F(AtomicFile, ALinkLoopFailsAsOpeningItWould) {
  fs::create_symlink("loop2.svj", dir_ / "loop1.svj");
  fs::create_symlink("loop1.svj", dir_ / "loop2.svj");
  // A two-link loop and a link to itself.
  fs::create_symlink("self.svj", dir_ / "self.svj");
  for (const char* name : {"loop1.svj", "self.svj"}) {
    SCOPED_TRACE(name);
    const auto result = write_file_atomic(dir_ / name, "new");
    ASSERT_FALSE(result);
    // The loop's error text is reported, and every link is left in place.
    EXPECT_EQ(result.error(), "Too many levels of symbolic links");
  }
  for (const char* name : {"loop1.svj", "loop2.svj", "self.svj"})
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  EXPECT_EQ(entries(), (std::vector<std::string>{"loop1.svj", "loop2.svj", "self.svj"}));
}

// A save killed while it rewrites a file in place leaves the earlier contents in the backup,
// under a name beside the file. It may be the only whole copy: later saves take backup names of
// their own and leave it as it is, whether they fail (and put the cut-short file back) or not.
TEST_F(AtomicFile, AKilledInPlaceWriteLeavesTheEarlierFileInABackupLaterSavesKeep) {
  const fs::path target = dir_ / "plan.svj";
  put(target, "earlier contents");
  fs::create_hard_link(target, dir_ / "same.svj");
  // The child writes one byte here once the partial contents are in the file, so the kill lands
  // mid-save.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    (void)write_file_atomic(target, [&](int fd) -> std::expected<void, std::string> {
      (void)write_all(fd, "partial");
      (void)!::write(ready[1], "!", 1);
      // Holds the save open until the child is killed.
      for (;;)
        ::pause();
    });
    ::_exit(1);
  }
  ::close(ready[1]);
  char signal_byte = 0;
  // Blocks until the byte arrives or the child's end closes; false means the child never reached
  // the write.
  const bool reached = ::read(ready[0], &signal_byte, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(reached) << "the child never began writing";

  // The backup name is the target's with a tilde added, and it holds the contents from before the
  // killed save.
  EXPECT_EQ(backup_path(target), dir_ / "plan.svj~");
  EXPECT_EQ(read_file(dir_ / "plan.svj~", 100).value_or("missing"), "earlier contents");
  EXPECT_EQ(read_file(target, 100).value(), "partial");

  // The filler reports what is in plan.svj~1; partial shows this save backed up the current
  // contents under its own name instead of overwriting the first backup, and the failure then puts
  // partial back.
  const auto failed = write_file_atomic(target, [&](int) -> std::expected<void, std::string> {
    return std::unexpected(read_file(dir_ / "plan.svj~1", 100).value_or("no backup of its own"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "partial");
  EXPECT_EQ(read_file(target, 100).value(), "partial");
  // A good save reaches the other hard link, keeps the first backup and removes its own.
  ASSERT_TRUE(write_file_atomic(target, "whole"));
  EXPECT_EQ(read_file(dir_ / "same.svj", 100).value(), "whole");
  EXPECT_EQ(read_file(dir_ / "plan.svj~", 100).value_or("missing"), "earlier contents");
  EXPECT_EQ(entries(), (std::vector<std::string>{"plan.svj", "plan.svj~", "same.svj"}));
}

} // namespace
} // namespace plantora::util

namespace plantora::util {
namespace {

// The same case as the fixture test, with a 0640 file, in a folder of its own that is removed at
// the end.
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
  // Only the permission bits are compared, masked with perms::all.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The target's folder holds just the file, so no temporary file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

} // namespace
} // namespace plantora::util
