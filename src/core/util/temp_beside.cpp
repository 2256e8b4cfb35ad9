/*
 * Names and manages the files placed beside a target: temporaries named
 * ".<name>.<pid>.<counter>.tmp", and backups from "<name>~" to "<name>~99". Temporaries are
 * created exclusively, and TempFile unlinks one unless it was committed. name_as_backup moves a
 * finished temporary onto the first free backup name without replacing anything.
 * remove_stale_temps reads each temporary's pid back out of its name and removes only those whose
 * process no longer exists.
 */
#include "util/temp_beside.hpp"

#include "util/file_read.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plantora::util {

namespace {

std::string name_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string().substr(0, 200) + ".";
}

// Leading decimal digits (at most ten, no sign) taken off `s`.
std::optional<unsigned long> take_number(std::string_view& s) {
  std::size_t n = 0;
  unsigned long v = 0;
  while (n < s.size() && n < 10 && s[n] >= '0' && s[n] <= '9')
    v = v * 10 + static_cast<unsigned long>(s[n++] - '0');
  // This refuses an empty run and an eleventh digit: "12345678901" stops after ten with a digit
  // still ahead, so it is refused rather than read as 1234567890.
  if (n == 0 || (n < s.size() && s[n] >= '0' && s[n] <= '9'))
    return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// The writing process's id when `rest` is "<pid>.<counter>.tmp".
std::optional<pid_t> writer_of(std::string_view rest) {
  const auto pid = take_number(rest);
  // "4242.7.tmp" yields 4242. Pid 0, and values that would turn negative as a pid_t, are refused,
  // so kill below never targets a process group or every process.
  if (!pid || *pid == 0 || *pid > 0x7fffffffUL || !rest.starts_with('.'))
    return std::nullopt;
  rest.remove_prefix(1);
  if (!take_number(rest) || rest != ".tmp")
    return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool process_gone(pid_t pid) {
  // Signal 0 only tests for the process; EPERM means it lives under another user, so only ESRCH
  // counts as gone.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

} // namespace

std::string temp_name(const std::filesystem::path& target, long pid, unsigned counter) {
  return name_prefix(target) + std::to_string(pid) + "." + std::to_string(counter) + ".tmp";
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), committed_(other.committed_) {
  other.fd_ = -1;
  // Marking the moved-from object committed keeps its destructor from unlinking the file the new
  // object now owns.
  other.committed_ = true;
}

int TempFile::close_fd() {
  int rc = 0;
  if (fd_ >= 0) {
    rc = ::close(fd_);
    fd_ = -1;
  }
  return rc;
}

void TempFile::discard() {
  close_fd();
  if (!committed_)
    ::unlink(path_.c_str());
  committed_ = true;
}

std::expected<TempFile, std::string> create_temp_beside(const std::filesystem::path& target,
                                                        mode_t mode) {
  static std::atomic<unsigned> counter{0};
  // A taken name, such as one left by an earlier process with the same pid, moves on to the next
  // counter; after 100 taken names the error reads as EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path tmp =
        target.parent_path() / temp_name(target, ::getpid(), counter.fetch_add(1));
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
      return TempFile(fd, std::move(tmp));
    if (errno != EEXIST)
      return std::unexpected(errno_text(errno));
  }
  return std::unexpected(errno_text(EEXIST));
}

std::filesystem::path backup_path(const std::filesystem::path& target, int index) {
  // Index 3 of "notes.txt" gives "notes.txt~3". The name is cut by the suffix's length, so a
  // 255-byte name plus its suffix stays at 255.
  const std::string suffix = index == 0 ? "~" : "~" + std::to_string(index);
  return target.parent_path() /
         (target.filename().string().substr(0, 255 - suffix.size()) + suffix);
}

std::expected<std::filesystem::path, std::string>
name_as_backup(const std::filesystem::path& temp, const std::filesystem::path& target) {
  // A rename that refuses to replace is one step; where the file system has none, a second name
  // made with link(2), which never replaces either, and the temporary name taken away.
  bool rename_refuses = true;
  for (int index = 0; index < backup_names;) {
    const std::filesystem::path name = backup_path(target, index);
    if (rename_refuses) {
      if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return name;
      // These errors say the flag or call is unsupported here, not that the name is taken; from
      // then on every name is tried by link.
      if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        rename_refuses = false;
        continue; // the same name again, by link
      }
    } else if (::link(temp.c_str(), name.c_str()) == 0) {
      ::unlink(temp.c_str());
      return name;
    }
    // EEXIST from either step moves on to the next index; any other error ends the search at once.
    if (errno != EEXIST)
      return std::unexpected(errno_text(errno));
    ++index;
  }
  return std::unexpected("every backup name from " + backup_path(target).filename().string() +
                         " to " + backup_path(target, backup_names - 1).filename().string() +
                         " is taken");
}

std::vector<std::filesystem::path> backups_beside(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  for (int index = 0; index < backup_names; ++index) {
    std::filesystem::path name = backup_path(target, index);
    struct stat st {};
    // lstat keeps a symbolic link or a folder that holds a backup name out of the list.
    if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      found.push_back(std::move(name));
  }
  return found;
}

std::expected<void, std::string> sync_directory(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return {}; // a folder the user may write but not read: nothing to flush it by
  const FdCloser closer(fd);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
    return std::unexpected(errno_text(errno));
  return {};
}

void remove_stale_temps(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return;
  const DirCloser closer{dir};
  const int fd = ::dirfd(dir);
  const std::string prefix = name_prefix(target);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix))
      continue;
    const auto pid = writer_of(name.substr(prefix.size()));
    // The prefix alone is not enough: a name that does not parse to a pid, or whose writer still
    // runs or cannot be checked, is kept.
    if (!pid || !process_gone(*pid))
      continue;
    struct stat st {};
    // Checked without following links, so only a regular file is unlinked, never a link or folder
    // named like a temporary.
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
}

} // namespace plantora::util
