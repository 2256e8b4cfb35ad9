#include "util/atomic_file.hpp"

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
  const std::filesystem::path dir = target.parent_path();
  // Shortened so the temporary name stays within the file-name limit for a long target name.
  const std::string stem =
      "." + target.filename().string().substr(0, 200) + "." + std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path tmp = dir / (stem + "." + std::to_string(counter.fetch_add(1)) + ".tmp");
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

void sync_directory(const std::filesystem::path& dir) {
  // Makes the rename itself durable; a failure here does not undo a completed write.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The file a write must replace: a symbolic link is followed, so the link stays a link and the
// temporary file lies beside the real file (a rename over the link would replace the link).
std::expected<std::filesystem::path, std::string> real_target(std::filesystem::path path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return path;
    }
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) {
      return std::unexpected(ec.message());
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::unexpected(errno_text(ELOOP));
}

} // namespace

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes) {
  const auto real = real_target(target);
  if (!real) {
    return std::unexpected(real.error());
  }
  const std::filesystem::path& path = *real;
  auto temp = create_temp_beside(path);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  // A replaced file keeps its access rights.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::fchmod(temp->fd(), st.st_mode & 07777) != 0) {
      return std::unexpected(errno_text(errno));
    }
  }
  if (auto written = write_all(temp->fd(), bytes); !written) {
    return written;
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
  return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(errno_text(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  const std::string too_large = "File is larger than " + std::to_string(max_bytes) + " bytes";
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (S_ISDIR(st.st_mode)) {
    return std::unexpected(errno_text(EISDIR));
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    return std::unexpected(too_large);
  }

  std::string out;
  if (S_ISREG(st.st_mode)) {
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(errno_text(errno));
    }
    if (n == 0) {
      break;
    }
    // The file may grow while it is read, or have no size at all (a pipe).
    if (static_cast<std::size_t>(n) > max_bytes - out.size()) {
      return std::unexpected(too_large);
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

} // namespace plantora::util
