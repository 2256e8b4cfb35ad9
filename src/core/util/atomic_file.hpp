#pragma once
// Whole-file writes that no failure or interruption can cost the earlier contents.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_read.hpp"

namespace plantora::util {

// Fills the file being written, given as a descriptor open for writing at its start; the error is
// the cause, in the system's words where the system gave it.
using FileFiller = std::function<std::expected<void, std::string>(int fd)>;

// Writes the whole file `path` (the file a symbolic link names, keeping the link; a loop of
// links fails with the system's text). An existing file keeps its owner, group, mode and hard
// links: the new contents go into a temporary file in the same folder, flushed and renamed over
// it, when the system lets that file take the same owner, group and mode and no other name
// shares the old one; otherwise the file is rewritten in place behind a backup
// (`write_in_place`). An existing file that the user may not write is refused as a plain write
// would refuse it, and one that is no regular file is refused too. On failure the earlier file
// is as it was (unless only the flush of the folder after the rename failed: the new file is in
// place then, but may not outlive a crash), no temporary file is left, and the error is the
// system's description of the cause (e.g. "Permission denied") or the filler's. A success also
// removes the temporary files of this target that earlier saves, since killed, left behind.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   const FileFiller& fill);
// The same with the whole content at hand.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes);

// The backups that stopped in-place writes of the file left beside it (`backups_beside`),
// looked for where a write would put them: beside the file a symbolic link names.
std::vector<std::filesystem::path> backups_left(const std::filesystem::path& link_or_file);

// Writes all of `bytes` at the descriptor's position; the error is the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

} // namespace plantora::util
