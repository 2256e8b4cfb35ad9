#pragma once
// The temporary files that a whole-file write puts beside its target, and the removal of those
// that a killed writer left behind.

#include <filesystem>
#include <string>

namespace plantora::util {

// "." + the target's name (cut to 200 bytes, so it stays within the file-name limit) + "." +
// the writing process's id + "." + a counter + ".tmp".
std::string temp_name(const std::filesystem::path& target, long pid, unsigned counter);

// Removes the regular files beside `target` that have its temporary naming and whose writing
// process is gone. Everything else is left alone, the files of living processes included.
void remove_stale_temps(const std::filesystem::path& target);

} // namespace plantora::util
