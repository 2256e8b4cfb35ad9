#pragma once
// Whole-file writes that never leave a half-written target.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "util/file_read.hpp"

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

} // namespace plantora::util
