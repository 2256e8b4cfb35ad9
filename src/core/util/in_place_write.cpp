#include "util/in_place_write.hpp"

#include "util/file_read.hpp"
#include "util/temp_beside.hpp"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace plantora::util {

namespace {

constexpr std::size_t copy_piece = std::size_t{1} << 20;

std::expected<void, std::string> last_error() {
  return std::unexpected(errno_text(errno));
}

// `to` := the whole of `from`, both read and written from their starts, and flushed.
std::expected<void, std::string> copy_contents(int from, int to) {
  if (::ftruncate(to, 0) != 0)
    return last_error();
  const auto buffer = std::make_unique_for_overwrite<char[]>(copy_piece);
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer.get(), copy_piece, at);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return last_error();
    if (got == 0)
      break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR)
        continue;
      if (put < 0)
        return last_error();
      done += put;
    }
    at += got;
  }
  if (::fsync(to) != 0)
    return last_error();
  return {};
}

// A fresh backup file. One left by an interrupted save is replaced: it only ever holds the target
// as it was when a save began. Its owner and group are the target's where the system allows
// it, else its group at least; its mode opens it to no one the target is closed to.
std::expected<FdCloser, std::string> create_backup(const std::filesystem::path& backup,
                                                   const struct stat& target) {
  struct stat old {};
  if (::lstat(backup.c_str(), &old) == 0 && (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode)))
    ::unlink(backup.c_str());
  const int fd = ::open(backup.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return std::unexpected(errno_text(errno));
  FdCloser file(fd);
  if (::fchown(fd, target.st_uid, target.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
  struct stat made {};
  if (::fstat(fd, &made) == 0) {
    mode_t mode = target.st_mode & 0707;
    if (made.st_gid == target.st_gid)
      mode |= target.st_mode & 0070;
    (void)::fchmod(fd, mode);
  }
  return file;
}

// Empties the file and hands it to the filler at its start, then flushes it.
std::expected<void, std::string> refill(int fd, const FileFiller& fill) {
  // Emptied first, so that a write stopped part-way leaves a short file that does not open,
  // never new bytes followed by old ones that might.
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
    return last_error();
  if (auto filled = fill(fd); !filled)
    return filled;
  if (::fsync(fd) != 0)
    return last_error();
  return {};
}

} // namespace

std::expected<void, std::string> write_in_place(const std::filesystem::path& target,
                                                const FileFiller& fill) {
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return last_error();
  FdCloser file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return last_error();
  if (auto why = not_regular_reason(st); !why.empty())
    return std::unexpected(std::move(why));

  const std::filesystem::path backup = backup_path(target);
  auto saved = create_backup(backup, st);
  if (!saved)
    return std::unexpected(saved.error());
  if (auto copied = copy_contents(fd, saved->fd); !copied) {
    ::unlink(backup.c_str());
    return copied;
  }
  // The backup's name is on disk before the file is touched.
  sync_directory(target.parent_path());

  std::expected<void, std::string> written;
  try {
    written = refill(fd, fill);
  } catch (...) {
    // Whatever unwinds from the filler, the earlier contents go back before it goes on.
    if (copy_contents(saved->fd, fd))
      ::unlink(backup.c_str());
    throw;
  }
  if (written && ::close(file.release()) != 0)
    written = last_error();
  if (!written) {
    if (file.fd >= 0 && copy_contents(saved->fd, fd)) {
      ::unlink(backup.c_str());
    } else {
      written.error() += " (the earlier contents are kept in " + backup.filename().string() + ")";
    }
    return written;
  }
  ::unlink(backup.c_str());
  sync_directory(target.parent_path());
  return {};
}

} // namespace plantora::util
