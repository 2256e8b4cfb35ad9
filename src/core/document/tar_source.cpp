/*
 * Gives the archive reader one way to read bytes at offsets from either memory or an open regular
 * file, and read_exact turns their partial reads into all-or-nothing reads that fail at an early
 * end.
 */
#include "document/tar_source.hpp"
#include "util/file_read.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace plantora::document::tar {

std::expected<std::size_t, std::string> MemorySource::read_at(std::uint64_t offset, char* buf,
                                                              std::size_t n) const {
  // An offset at or past the end reads nothing, which read_exact reports as the end of the file.
  if (offset >= bytes_.size())
    return 0;
  const std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - offset);
  std::memcpy(buf, bytes_.data() + offset, count);
  return count;
}

std::expected<FileSource, std::string> FileSource::open(const std::filesystem::path& path) {
  // Devices and pipes have no size to check the archive against, and could block the read.
  auto file = util::open_regular_file(path);
  if (!file)
    return std::unexpected(std::move(file.error()));
  // The source takes the descriptor out of the opened file and closes it when destroyed; the size
  // is fixed here from the file's status and not checked again.
  return FileSource(file->file.release(), static_cast<std::uint64_t>(file->status.st_size));
}

FileSource::~FileSource() {
  // A moved-from source holds -1 and closes nothing.
  if (fd_ >= 0)
    ::close(fd_);
}

std::expected<std::size_t, std::string> FileSource::read_at(std::uint64_t offset, char* buf,
                                                            std::size_t n) const {
  for (;;) {
    // pread leaves the descriptor's own offset alone, so reads at different offsets do not disturb
    // one another; an interrupted call is repeated, and fewer bytes than asked may come back.
    const ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      return std::unexpected(util::errno_text(errno));
  }
}

std::expected<void, std::string> read_exact(const ByteSource& src, std::uint64_t offset, char* buf,
                                            std::size_t n) {
  while (n > 0) {
    auto got = src.read_at(offset, buf, n);
    if (!got)
      return std::unexpected(std::move(got.error()));
    // A zero read before n bytes are in, e.g. from a file that shrank after it was opened, ends
    // with an error rather than looping.
    if (*got == 0)
      return std::unexpected("unexpected end of file");
    offset += *got;
    buf += *got;
    n -= *got;
  }
  return {};
}

} // namespace plantora::document::tar
