#pragma once
// Rewriting a file where it stands, for when a new file renamed over it could not take its owner,
// group and mode, or would split it from its other names. A backup beside it holds the earlier
// contents until the new ones are on disk.

#include "util/atomic_file.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace plantora::util {

// Copies the regular file `target` to a free backup name beside it (`name_as_backup`), empties
// the file, fills it from its start, flushes it and removes the backup it made. Owner, group,
// mode and links stay the file's own, and no other file is removed or replaced. A failed fill, or
// one that throws, puts the earlier contents back (should that fail as well, the backup stays and
// a failed fill's error names it); a writer killed part-way leaves the earlier contents in the
// backup, which later saves leave alone. The error is the system's description of the cause, or
// the filler's.
std::expected<void, std::string> write_in_place(const std::filesystem::path& target,
                                                const FileFiller& fill);

} // namespace plantora::util
