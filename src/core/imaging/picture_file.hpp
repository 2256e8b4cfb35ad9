#pragma once
// Reading picture files: regular files only, bounded, with the stamp that tells a changed file.

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::imaging {

// Pictures above this are refused before they are read.
inline constexpr std::uintmax_t max_picture_file_bytes = 256ull * 1024 * 1024;

// Size and modification time of a file: while both are unchanged, the file counts as unchanged.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t mtime_seconds = 0;
  std::int64_t mtime_nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// None when the file cannot be examined.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

struct PictureFile {
  std::string bytes;
  FileStamp stamp;
};

// The whole file; a device, pipe or folder is refused without being opened for reading, so it
// can neither block nor feed endless bytes. Errors are the system's description.
std::expected<PictureFile, std::string> read_picture_file(const std::filesystem::path& path);

// The extension of the path's file name in lower case: the text after its last "."; empty when
// the name has no ".", only a leading one, is "..", or the extension is not valid UTF-8.
std::string picture_extension(std::string_view path);

} // namespace plantora::imaging
