// The backups of a file rewritten in place: whatever already holds a backup name is left alone,
// and no backup name ever holds less than the whole earlier file.
#include "util/atomic_file.hpp"
#include "util/temp_beside.hpp"

#include "support/memory_limit.hpp"
#include "support/run_as.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plantora::util {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file with a second name, which only a rewrite in place keeps one file.
fs::path linked_target(const fs::path& dir, const std::string& contents) {
  put(dir / "plan.svj", contents);
  fs::create_hard_link(dir / "plan.svj", dir / "same.svj");
  return dir / "plan.svj";
}

TEST(InPlaceBackup, WhatHoldsTheBackupNameIsLeftAlone) {
  const testing::TempDir tmp;
  const struct {
    const char* name;
    void (*make)(const fs::path& backup);
  } cases[] = {
      {"folder",
       [](const fs::path& b) {
         fs::create_directory(b);
         put(b / "inside", "theirs");
       }},
      {"pipe", [](const fs::path& b) { ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0); }},
      {"link", [](const fs::path& b) { fs::create_symlink("elsewhere", b); }},
      {"file", [](const fs::path& b) { put(b, "theirs"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path / c.name;
    fs::create_directory(dir);
    const fs::path target = linked_target(dir, "earlier");
    c.make(dir / "plan.svj~");
    const auto before = fs::symlink_status(dir / "plan.svj~").type();

    const auto saved = write_file_atomic(target, "new");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(read_file(dir / "same.svj", 100).value(), "new");
    EXPECT_EQ(fs::symlink_status(dir / "plan.svj~").type(), before);
    if (before == fs::file_type::regular) {
      EXPECT_EQ(read_file(dir / "plan.svj~", 100).value(), "theirs");
    }
    if (before == fs::file_type::directory) {
      EXPECT_EQ(read_file(dir / "plan.svj~" / "inside", 100).value(), "theirs");
    }
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"plan.svj", "plan.svj~", "same.svj"}));
  }
}

// Another member's "plan.svj~" in a group folder, which any member could remove, and another
// user's in a sticky folder, which no one else can: the save goes through and leaves it there.
TEST(InPlaceBackup, AnotherUsersFileOfTheBackupNameIsLeftAlone) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can hand files to other users";
  constexpr uid_t owner = 1001, saver = 1002, other = 1003;
  constexpr gid_t group = 3000;
  const testing::TempDir tmp;
  fs::permissions(tmp.path, fs::perms::all);
  const struct {
    const char* name;
    mode_t folder_mode;
    bool link;
  } cases[] = {
      {"group folder, file", 02770, false},
      {"group folder, link", 02770, true},
      {"sticky folder, file", 01777, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path / c.name;
    fs::create_directory(dir);
    ASSERT_EQ(::chown(dir.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder_mode), 0);
    // The saver cannot give a new file its owner, so it is rewritten in place.
    const fs::path target = dir / "plan.svj";
    put(target, "earlier");
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const fs::path theirs = dir / "plan.svj~";
    if (c.link)
      fs::create_symlink("plan.svj", theirs);
    else
      put(theirs, "theirs");
    ASSERT_EQ(::lchown(theirs.c_str(), other, group), 0);

    const auto saved =
        testing::run_as({saver, saver, {group}}, [&] { return write_file_atomic(target, "new"); });
    if (!saved)
      GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(*saved, "");
    EXPECT_EQ(read_file(target, 100).value(), "new");
    struct stat st {};
    ASSERT_EQ(::lstat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link);
    if (!c.link) {
      EXPECT_EQ(read_file(theirs, 100).value(), "theirs");
    }
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"plan.svj", "plan.svj~"}));
  }
}

// The series ends: a folder full of its names makes the save fail at once, naming them, and
// leaves every file as it was.
TEST(InPlaceBackup, EveryBackupNameTakenFailsTheSave) {
  const testing::TempDir tmp;
  const fs::path target = linked_target(tmp.path, "earlier");
  for (int i = 0; i < backup_names; ++i)
    put(backup_path(target, i), "kept");
  EXPECT_EQ(backup_path(target, 99), tmp.path / "plan.svj~99");
  const auto before = entries(tmp.path);

  const auto saved = write_file_atomic(target, "new");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "every backup name from plan.svj~ to plan.svj~99 is taken");
  EXPECT_EQ(read_file(target, 100).value(), "earlier");
  EXPECT_EQ(entries(tmp.path), before);
  EXPECT_EQ(backups_left(target).size(), static_cast<std::size_t>(backup_names));

  // One name free at the end of the series is enough.
  fs::remove(backup_path(target, 99));
  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(read_file(target, 100).value(), "new");
  EXPECT_EQ(entries(tmp.path).size(), before.size() - 1);
}

// A save killed while it copies the earlier file (here by the file-size limit's signal, half-way
// through the copy) leaves no backup name holding part of it; the next save takes the half copy
// away.
TEST(InPlaceBackup, AKillDuringTheCopyLeavesNoPartialBackup) {
  const testing::TempDir tmp;
  std::string earlier(3 << 20, 'e');
  earlier.back() = '!';
  const fs::path target = linked_target(tmp.path, earlier);
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_DUMPABLE, 0); // no core file
    const rlimit limit{3 << 19, RLIM_INFINITY};
    std::signal(SIGXFSZ, SIG_DFL);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(2);
    (void)write_file_atomic(target, "new");
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

  EXPECT_TRUE(read_file(target, 4 << 20).value() == earlier);
  for (const auto& name : entries(tmp.path)) {
    if (name.starts_with("plan.svj~")) {
      EXPECT_TRUE(read_file(tmp.path / name, 4 << 20).value() == earlier)
          << name << " holds " << fs::file_size(tmp.path / name) << " bytes";
    }
  }
  EXPECT_TRUE(backups_left(target).empty());

  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(entries(tmp.path), (std::vector<std::string>{"plan.svj", "same.svj"}));
}

// Takes every piece of memory there is, in a list threaded through the pieces themselves.
struct Hoard {
  void* pieces = nullptr;
  void take_all() {
    for (std::size_t size = 1 << 20; size >= sizeof(void*); size /= 4)
      for (;;) {
        void* piece = std::malloc(size);
        if (!piece)
          break;
        *static_cast<void**>(piece) = pieces;
        pieces = piece;
      }
  }
  ~Hoard() {
    while (pieces) {
      void* next = *static_cast<void**>(pieces);
      std::free(pieces);
      pieces = next;
    }
  }
};

// A filler that runs out of memory leaves none for putting the earlier contents back; they go
// back all the same.
TEST(InPlaceBackup, AFillerOutOfMemoryStillGetsTheEarlierContentsBack) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  const int code = testing::run_with_memory_left(32u << 20, [] {
    // Made here: the child is a fresh run of this test and leaves by _exit.
    std::string folder = (fs::temp_directory_path() / "plantora_oom_XXXXXX").string();
    if (!::mkdtemp(folder.data()))
      return false;
    const fs::path target = linked_target(folder, "earlier");
    bool threw = false;
    {
      Hoard hoard;
      try {
        (void)write_file_atomic(target, [&](int fd) -> std::expected<void, std::string> {
          (void)write_all(fd, "half");
          hoard.take_all();
          throw std::bad_alloc();
        });
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    const bool restored = threw && read_file(target, 100).value_or("") == "earlier" &&
                          entries(folder) == std::vector<std::string>{"plan.svj", "same.svj"};
    fs::remove_all(folder);
    return restored;
  });
  EXPECT_EQ(code, 0);
}

} // namespace
} // namespace plantora::util
