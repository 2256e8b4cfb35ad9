/*
 * Opens and reads regular files within a byte limit, and turns errno values into the system's
 * messages. The path is checked before opening and the descriptor after it, and the recorded size
 * is checked before reading and the running total during it. A file that changes between these
 * steps is therefore still caught. FdCloser closes the descriptor when the RegularFile goes.
 */
#include "util/file_read.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace plantora::util {

namespace {

std::string too_large(std::size_t max_bytes) {
  return "File is larger than " + std::to_string(max_bytes) + " bytes";
}

} // namespace

std::string errno_text(int err) {
  return std::system_category().message(err);
}

// An empty string means a regular file; a folder gets the system's EISDIR text.
std::string not_regular_reason(const struct stat& st) {
  if (S_ISDIR(st.st_mode))
    return errno_text(EISDIR);
  if (!S_ISREG(st.st_mode))
    return not_a_regular_file;
  return {};
}

FdCloser::~FdCloser() {
  if (fd >= 0)
    ::close(fd);
}

std::expected<RegularFile, std::string> open_regular_file(const std::filesystem::path& path) {
  // Looked at first, so that a device is never opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return std::unexpected(errno_text(errno));
  if (auto why = not_regular_reason(st); !why.empty())
    return std::unexpected(std::move(why));
  // O_NONBLOCK: a pipe put in the file's place meanwhile opens without waiting for a writer.
  // Reading a regular file is not affected by it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return std::unexpected(errno_text(errno));
  RegularFile out{FdCloser{fd}, {}};
  if (::fstat(fd, &out.status) != 0)
    return std::unexpected(errno_text(errno));
  // Checked again on the open descriptor, since the path may have been replaced between stat and
  // open.
  if (auto why = not_regular_reason(out.status); !why.empty())
    return std::unexpected(std::move(why));
  return out;
}

std::expected<std::string, std::string> read_open_file(int fd, std::size_t max_bytes,
                                                       std::size_t expected_size) {
  std::string out;
  // Reserving at most max_bytes keeps a wrong expected size from allocating too much.
  out.reserve(std::min(expected_size, max_bytes));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0)
      break;
    // The file may grow while it is read.
    if (static_cast<std::size_t>(n) > max_bytes - out.size())
      return std::unexpected(too_large(max_bytes));
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<std::string, std::string> read_whole(const RegularFile& file, std::size_t max_bytes) {
  // A recorded size over the limit fails before any read.
  const auto size = static_cast<std::uintmax_t>(file.status.st_size);
  if (size > max_bytes)
    return std::unexpected(too_large(max_bytes));
  return read_open_file(file.file.fd, max_bytes, static_cast<std::size_t>(size));
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes) {
  auto file = open_regular_file(path);
  if (!file)
    return std::unexpected(std::move(file.error()));
  return read_whole(*file, max_bytes);
}

} // namespace plantora::util
