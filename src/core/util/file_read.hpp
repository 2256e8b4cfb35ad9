#pragma once
// Reading the files a user names: regular files only, opened so that no pipe or device can make
// the reader wait, and read no further than a bound.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace plantora::util {

// Closes a file descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  explicit FdCloser(int descriptor) : fd(descriptor) {}
  FdCloser(FdCloser&& other) noexcept : fd(other.fd) { other.fd = -1; }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  FdCloser& operator=(FdCloser&&) = delete;
  ~FdCloser();
  // Hands the descriptor over; it is no longer closed here.
  int release() {
    const int out = fd;
    fd = -1;
    return out;
  }
};

// A regular file open for reading, with its status as of the opening.
struct RegularFile {
  FdCloser file;
  struct stat status;
};

// The text of a file that is a pipe, a device or a socket.
inline constexpr const char* not_a_regular_file = "Not a regular file";

// The system's description of an error number ("Permission denied").
std::string errno_text(int err);

// Why a file of this status is not one to read or replace: the system's text for a folder,
// `not_a_regular_file` for the rest; empty for a regular file.
std::string not_regular_reason(const struct stat& st);

// Opens `path` (links followed) for reading. A folder is refused with the system's text for it,
// anything else that is not a regular file with `not_a_regular_file`, before it is opened;
// the opening itself never waits (should the name turn into a pipe in between, it is refused
// after opening). Other errors are the system's description.
std::expected<RegularFile, std::string> open_regular_file(const std::filesystem::path& path);

// Reads an open file to its end, refusing it once it passes `max_bytes`; `expected_size` only
// reserves room.
std::expected<std::string, std::string> read_open_file(int fd, std::size_t max_bytes,
                                                       std::size_t expected_size);

// The whole of an opened file: refused before it is read when its size passes `max_bytes`, and
// while it is read should it grow past that.
std::expected<std::string, std::string> read_whole(const RegularFile& file, std::size_t max_bytes);

// `open_regular_file`, then `read_whole`.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes);

} // namespace plantora::util
