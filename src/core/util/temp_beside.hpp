#pragma once
// The files that a whole-file write puts beside its target: its temporary files, with the removal
// of those that a killed writer left behind, and the backups of a file rewritten in place.

#include <expected>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace plantora::util {

// "." + the target's name (cut to 200 bytes, so it stays within the file-name limit) + "." +
// the writing process's id + "." + a counter + ".tmp".
std::string temp_name(const std::filesystem::path& target, long pid, unsigned counter);

// A new temporary file beside a target, open for reading and writing; it is removed when the
// owner goes unless it was committed (renamed or linked to its final name).
class TempFile {
public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  TempFile(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() { discard(); }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  int close_fd();
  // Hands the descriptor over; it is no longer closed here.
  int release_fd() { return std::exchange(fd_, -1); }
  void commit() { committed_ = true; }
  void discard();

private:
  int fd_;
  std::filesystem::path path_;
  bool committed_ = false;
};

// Creates a temporary file of `temp_name` beside `target` with `mode`; an existing name is never
// opened. The error is the system's text.
std::expected<TempFile, std::string> create_temp_beside(const std::filesystem::path& target,
                                                        mode_t mode);

// Removes the regular files beside `target` that have its temporary naming and whose writing
// process is gone. Everything else is left alone, the files of living processes included.
void remove_stale_temps(const std::filesystem::path& target);

// How many names the backups of one target may take: "<name>~", then "<name>~1" to "<name>~99".
inline constexpr int backup_names = 100;

// The backup name of the given place in the series (0: "<name>~", n: "<name>~n"), in the
// target's folder, the target's name cut so that the whole stays within the file-name limit: a
// name the user sees and can open, should a save be stopped before it removed the backup.
std::filesystem::path backup_path(const std::filesystem::path& target, int index = 0);

// Gives the whole, flushed temporary file the first backup name of `target` that nothing holds
// yet, never replacing what holds one (a file, a link, a folder, anyone's); the temporary's own
// name is gone afterwards. Fails when every name of the series is taken.
std::expected<std::filesystem::path, std::string>
name_as_backup(const std::filesystem::path& temp, const std::filesystem::path& target);

// The regular files beside `target` that hold one of its backup names, in the series' order.
std::vector<std::filesystem::path> backups_beside(const std::filesystem::path& target);

// Makes the names just made or removed in `folder` durable. A folder that cannot be opened or a
// file system that does not flush folders is no failure; a flush that fails is.
std::expected<void, std::string> sync_directory(const std::filesystem::path& folder);

} // namespace plantora::util
