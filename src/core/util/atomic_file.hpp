#pragma once
// Whole-file writes that never leave a half-written target, and bounded whole-file reads.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace plantora::util {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames it
// over `path` (over the file a symbolic link names, keeping the link and the file's permissions).
// On failure the earlier file is untouched, the temporary file is gone, and the error
// is the system's description of the cause (e.g. "No such file or directory").
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes);
// The same for a file made of several pieces, written one after the other.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::span<const std::string_view> pieces);

// Closes a file descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  explicit FdCloser(int descriptor) : fd(descriptor) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser();
};

// Reads an open file to its end, refusing it once it passes `max_bytes`; `expected_size` only
// reserves room.
std::expected<std::string, std::string> read_open_file(int fd, std::size_t max_bytes,
                                                       std::size_t expected_size);

// Reads a whole file of at most `max_bytes` bytes; a larger one is refused before it is read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes);

} // namespace plantora::util
