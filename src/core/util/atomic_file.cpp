#include "util/atomic_file.hpp"

#include "util/temp_beside.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace plantora::util {

namespace {

std::string errno_text(int err) {
  return std::system_category().message(err);
}

// Closes the descriptor and removes the temporary file unless the write was committed.
class TempFile {
public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  TempFile(TempFile&& other) noexcept
      : fd_(other.fd_), path_(std::move(other.path_)), committed_(other.committed_) {
    other.fd_ = -1;
    other.committed_ = true;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    close_fd();
    if (!committed_) {
      ::unlink(path_.c_str());
    }
  }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  int close_fd() {
    int rc = 0;
    if (fd_ >= 0) {
      rc = ::close(fd_);
      fd_ = -1;
    }
    return rc;
  }
  void commit() { committed_ = true; }

private:
  int fd_;
  std::filesystem::path path_;
  bool committed_ = false;
};

std::expected<TempFile, std::string> create_temp_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path tmp =
        target.parent_path() / temp_name(target, ::getpid(), counter.fetch_add(1));
    // 0666 so the umask gives the file the same rights as any newly created file.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return TempFile(fd, std::move(tmp));
    }
    if (errno != EEXIST) {
      return std::unexpected(errno_text(errno));
    }
  }
  return std::unexpected(errno_text(EEXIST));
}

// The rename needs only the folder's rights, so an existing file is checked as opening it for
// writing would check it: by the effective user, whose rights the kernel weighs (root's too).
std::expected<void, std::string> check_writable(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS))
    return std::unexpected(errno_text(errno));
  return {};
}

void sync_directory(const std::filesystem::path& dir) {
  // Makes the rename itself durable; a failure here does not undo a completed write.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A symbolic link is followed to the file it names, so the link stays and its file is replaced.
std::filesystem::path real_target(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)) || ec) {
      return p;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec) {
      return p;
    }
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

} // namespace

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
  const std::filesystem::path path = real_target(link_or_file);
  if (auto writable = check_writable(path); !writable) {
    return writable;
  }
  auto temp = create_temp_beside(path);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  // A replaced file keeps its permissions.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if (::fchmod(temp->fd(), existing.st_mode & 07777) != 0) {
      return std::unexpected(errno_text(errno));
    }
  }
  if (auto filled = fill(temp->fd()); !filled) {
    return filled;
  }
  if (::fsync(temp->fd()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (temp->close_fd() != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (::rename(temp->path().c_str(), path.c_str()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  temp->commit();
  sync_directory(path.parent_path());
  remove_stale_temps(path);
  return {};
}

} // namespace plantora::util
