#pragma once
// The files that a whole-file write puts beside its target: its temporary files, with the removal
// of those that a killed writer left behind, and the backup of a file rewritten in place.

#include <filesystem>
#include <string>

namespace plantora::util {

// "." + the target's name (cut to 200 bytes, so it stays within the file-name limit) + "." +
// the writing process's id + "." + a counter + ".tmp".
std::string temp_name(const std::filesystem::path& target, long pid, unsigned counter);

// Removes the regular files beside `target` that have its temporary naming and whose writing
// process is gone. Everything else is left alone, the files of living processes included.
void remove_stale_temps(const std::filesystem::path& target);

// The target's name (cut to 254 bytes) followed by "~", in the same folder: a name the user sees
// and can open, should a save be stopped before it removed the backup.
std::filesystem::path backup_path(const std::filesystem::path& target);

// Makes the names just made or removed in `folder` durable; a failure is not reported, since it
// undoes nothing already written.
void sync_directory(const std::filesystem::path& folder);

} // namespace plantora::util
