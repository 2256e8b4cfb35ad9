#pragma once
// Whole-file writes that never leave a half-written target.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "util/file_read.hpp"

namespace plantora::util {

// Fills a temporary file, given as a descriptor open for writing at its start; the error is the
// cause, in the system's words where the system gave it.
using FileFiller = std::function<std::expected<void, std::string>(int fd)>;

// Fills a temporary file in the target's folder, flushes it to disk and renames it over `path`
// (over the file a symbolic link names, keeping the link and the file's permissions). An existing
// file that the user may not write is refused as a plain write would refuse it. On failure the
// earlier file is untouched, the temporary file is gone, and the error is the system's
// description of the cause (e.g. "Permission denied"). A success also removes the temporary files
// of this target that earlier saves, since killed, left behind.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   const FileFiller& fill);
// The same with the whole content at hand.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes);

// Writes all of `bytes` at the descriptor's position; the error is the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

} // namespace plantora::util
