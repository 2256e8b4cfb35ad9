#include "util/atomic_file.hpp"

#include "util/in_place_write.hpp"
#include "util/temp_beside.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plantora::util {

namespace {

// The most links followed to the file they name, as the system itself follows them.
constexpr int max_link_hops = 40;

// The rename needs only the folder's rights, so an existing file is checked as opening it for
// writing would check it: by the effective user, whose rights the kernel weighs (root's too).
std::expected<void, std::string> check_writable(const std::filesystem::path& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS))
    return std::unexpected(errno_text(errno));
  return {};
}

// Gives the temporary file the owner, group and mode of the file it is to replace, and answers
// whether the rename would leave the file as it was in all of them and in its links. The
// system decides what it allows (a plain user may not give a file away), so the result is
// read back rather than assumed.
bool takes_identity(int fd, const struct stat& old) {
  if (old.st_nlink != 1)
    return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // After the change of owner, which clears the set-id bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
    return false;
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

// A symbolic link is followed to the file it names, so the link stays and its file is written.
// A loop fails as opening it would.
std::expected<std::filesystem::path, std::string> real_target(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  for (int hop = 0; hop <= max_link_hops; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return p;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec)
      return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::unexpected(errno_text(ELOOP));
}

// Fills a new file beside `path` and renames it over `path`.
std::expected<void, std::string> write_and_rename(TempFile& temp, const std::filesystem::path& path,
                                                  const FileFiller& fill) {
  if (auto filled = fill(temp.fd()); !filled) {
    return filled;
  }
  if (::fsync(temp.fd()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (temp.close_fd() != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (::rename(temp.path().c_str(), path.c_str()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  temp.commit();
  // Until the folder is flushed, the rename may not outlive a crash; the earlier file would
  // come back whole, but the save must not be reported as done.
  return sync_directory(path.parent_path());
}

} // namespace

std::vector<std::filesystem::path> backups_left(const std::filesystem::path& link_or_file) {
  const auto path = real_target(link_or_file);
  return path ? backups_beside(*path) : std::vector<std::filesystem::path>();
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(errno_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes) {
  return write_file_atomic(path, [&](int fd) { return write_all(fd, bytes); });
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& link_or_file,
                                                   const FileFiller& fill) {
  const auto path = real_target(link_or_file);
  if (!path) {
    return std::unexpected(path.error());
  }
  struct stat existing {};
  const bool replaces = ::stat(path->c_str(), &existing) == 0;
  if (replaces) {
    // Renamed over, a folder would be refused but a pipe or a device replaced.
    if (auto why = not_regular_reason(existing); !why.empty()) {
      return std::unexpected(std::move(why));
    }
    if (auto writable = check_writable(*path); !writable) {
      return writable;
    }
  }
  // A file that replaces another is closed to everyone else from the start; a new one gets
  // what the umask gives any new file.
  auto temp = create_temp_beside(*path, replaces ? 0600 : 0666);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  std::expected<void, std::string> written;
  if (replaces && !takes_identity(temp->fd(), existing)) {
    temp->discard();
    written = write_in_place(*path, fill);
  } else {
    written = write_and_rename(*temp, *path, fill);
  }
  if (written) {
    remove_stale_temps(*path);
  }
  return written;
}

} // namespace plantora::util
