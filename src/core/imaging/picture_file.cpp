/*
 * Stats and reads picture files with the platform's stat and the file helpers, and takes a
 * lower-case extension from a path's last name.
 */
#include "imaging/picture_file.hpp"
#include "util/file_read.hpp"

#include "util/ascii_case.hpp"
#include "util/utf8.hpp"

#include <sys/stat.h>

namespace plantora::imaging {

namespace {

FileStamp stamp_from(const struct stat& st) {
  // POSIX st_mtim gives the modification time to the nanosecond.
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
  auto file = util::open_regular_file(path);
  if (!file) {
    return std::unexpected(std::move(file.error()));
  }
  auto bytes = util::read_whole(*file, max_picture_file_bytes);
  if (!bytes) {
    return std::unexpected(std::move(bytes.error()));
  }
  // The stamp comes from the status held with the opened file, not from a second look by path.
  return PictureFile{std::move(*bytes), stamp_from(file->status)};
}

std::string picture_extension(std::string_view path) {
#ifdef _WIN32
  const auto slash = path.find_last_of("/\\");
#else
  const auto slash = path.find_last_of('/');
#endif
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // ".bashrc" has its only dot at 0 and gives no extension; "Photo.JPG" gives "jpg"; "a." gives an
  // empty one.
  if (name == ".." || dot == std::string_view::npos || dot == 0) {
    return {};
  }
  std::string ext(name.substr(dot + 1));
  if (!util::is_valid_utf8(ext)) {
    return {};
  }
  for (char& c : ext) {
    c = util::ascii_lower(c);
  }
  return ext;
}

} // namespace plantora::imaging
