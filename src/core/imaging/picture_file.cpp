#include "imaging/picture_file.hpp"
#include "util/atomic_file.hpp"

#include "util/utf8.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plantora::imaging {

namespace {

std::string errno_text(int error) {
  return std::strerror(error);
}

FileStamp stamp_from(const struct stat& st) {
  return {static_cast<std::uintmax_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

} // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  return stamp_from(st);
}

std::expected<PictureFile, std::string> read_picture_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (S_ISDIR(st.st_mode)) {
    return std::unexpected(errno_text(EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(std::string("Not a regular file"));
  }
  // O_NONBLOCK: should the name now lead to a pipe, opening it does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return std::unexpected(errno_text(errno));
  }
  const util::FdCloser closer{fd};
  if (::fstat(fd, &st) != 0) {
    return std::unexpected(errno_text(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(std::string("Not a regular file"));
  }
  const std::string too_large =
      "File is larger than " + std::to_string(max_picture_file_bytes) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > max_picture_file_bytes) {
    return std::unexpected(too_large);
  }
  auto bytes =
      util::read_open_file(fd, max_picture_file_bytes, static_cast<std::size_t>(st.st_size));
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  PictureFile file;
  file.stamp = stamp_from(st);
  file.bytes = std::move(*bytes);
  return file;
}

std::string picture_extension(std::string_view path) {
#ifdef _WIN32
  const auto slash = path.find_last_of("/\\");
#else
  const auto slash = path.find_last_of('/');
#endif
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0) {
    return {};
  }
  std::string ext(name.substr(dot + 1));
  if (!util::is_valid_utf8(ext)) {
    return {};
  }
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return ext;
}

} // namespace plantora::imaging
