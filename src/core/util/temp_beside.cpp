#include "util/temp_beside.hpp"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plantora::util {

namespace {

std::string name_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string().substr(0, 200) + ".";
}

// Leading decimal digits (at most ten, no sign) taken off `s`.
std::optional<unsigned long> take_number(std::string_view& s) {
  std::size_t n = 0;
  unsigned long v = 0;
  while (n < s.size() && n < 10 && s[n] >= '0' && s[n] <= '9')
    v = v * 10 + static_cast<unsigned long>(s[n++] - '0');
  if (n == 0 || (n < s.size() && s[n] >= '0' && s[n] <= '9'))
    return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// The writing process's id when `rest` is "<pid>.<counter>.tmp".
std::optional<pid_t> writer_of(std::string_view rest) {
  const auto pid = take_number(rest);
  if (!pid || *pid == 0 || *pid > 0x7fffffffUL || !rest.starts_with('.'))
    return std::nullopt;
  rest.remove_prefix(1);
  if (!take_number(rest) || rest != ".tmp")
    return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool process_gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

} // namespace

std::string temp_name(const std::filesystem::path& target, long pid, unsigned counter) {
  return name_prefix(target) + std::to_string(pid) + "." + std::to_string(counter) + ".tmp";
}

std::filesystem::path backup_path(const std::filesystem::path& target) {
  return target.parent_path() / (target.filename().string().substr(0, 254) + "~");
}

void sync_directory(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void remove_stale_temps(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return;
  const DirCloser closer{dir};
  const int fd = ::dirfd(dir);
  const std::string prefix = name_prefix(target);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix))
      continue;
    const auto pid = writer_of(name.substr(prefix.size()));
    if (!pid || !process_gone(*pid))
      continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
}

} // namespace plantora::util
