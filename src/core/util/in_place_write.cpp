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

// `to` := the whole of `from`, both read and written from their starts, and flushed. Allocates
// nothing, so it can put the earlier contents back when memory has run out.
std::expected<void, std::string> copy_contents(int from, int to, char* buffer) {
  if (::ftruncate(to, 0) != 0)
    return last_error();
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer, copy_piece, at);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return last_error();
    if (got == 0)
      break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buffer + done, static_cast<std::size_t>(got - done), at + done);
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

// The backup's owner and group are the target's where the system allows it, else its group at
// least; its mode opens it to no one the target is closed to.
void take_rights_of(int fd, const struct stat& target) {
  if (::fchown(fd, target.st_uid, target.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
  struct stat made {};
  if (::fstat(fd, &made) == 0) {
    mode_t mode = target.st_mode & 0707;
    if (made.st_gid == target.st_gid)
      mode |= target.st_mode & 0070;
    (void)::fchmod(fd, mode);
  }
}

// A whole copy of the target under a backup name of its own, open to put the contents back.
struct Backup {
  FdCloser file;
  std::filesystem::path path;
  dev_t dev;
  ino_t ino;

  // Takes the backup's name away, unless something else holds it by now: the folder may be
  // shared, and no save removes a file it did not make. Allocates nothing.
  void remove() const {
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == dev && now.st_ino == ino)
      ::unlink(path.c_str());
  }
};

// Copied under a temporary name first, so that no backup name ever holds less than the whole
// file; a copy stopped part-way leaves a temporary that a later save clears away. The backup
// name is on disk before the target is touched.
std::expected<Backup, std::string> make_backup(const std::filesystem::path& target, int from,
                                               const struct stat& st, char* buffer) {
  auto temp = create_temp_beside(target, 0600);
  if (!temp)
    return std::unexpected(temp.error());
  take_rights_of(temp->fd(), st);
  if (auto copied = copy_contents(from, temp->fd(), buffer); !copied)
    return std::unexpected(copied.error());
  struct stat made {};
  if (::fstat(temp->fd(), &made) != 0)
    return std::unexpected(errno_text(errno));
  auto named = name_as_backup(temp->path(), target);
  if (!named)
    return std::unexpected(named.error());
  temp->commit();
  Backup backup{FdCloser(temp->release_fd()), std::move(*named), made.st_dev, made.st_ino};
  if (auto synced = sync_directory(target.parent_path()); !synced) {
    backup.remove();
    return std::unexpected(synced.error());
  }
  return backup;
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

  // Taken before the filler can use up the memory that putting the contents back would need.
  const auto buffer = std::make_unique_for_overwrite<char[]>(copy_piece);
  auto saved = make_backup(target, fd, st, buffer.get());
  if (!saved)
    return std::unexpected(saved.error());

  std::expected<void, std::string> written;
  try {
    written = refill(fd, fill);
  } catch (...) {
    // Whatever unwinds from the filler, the earlier contents go back before it goes on.
    if (copy_contents(saved->file.fd, fd, buffer.get()))
      saved->remove();
    throw;
  }
  if (written && ::close(file.release()) != 0)
    written = last_error();
  if (!written) {
    if (file.fd >= 0 && copy_contents(saved->file.fd, fd, buffer.get())) {
      saved->remove();
    } else {
      written.error() +=
          " (the earlier contents are kept in " + saved->path.filename().string() + ")";
    }
    return written;
  }
  saved->remove();
  // Only the backup's removal waits on this flush: the new contents are on disk already, and a
  // backup that came back after a crash would be a whole earlier copy, harmless.
  (void)sync_directory(target.parent_path());
  return {};
}

} // namespace plantora::util
