#include "platform/background_process.hpp"

#include "platform/background_wire.hpp"
#include "util/file_read.hpp"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plantora::platform {

namespace {

// A failure text is a line or two; more is not read.
constexpr std::size_t max_failure_bytes = 64 * 1024;

imaging::BackgroundResult not_started(int error) {
  return std::unexpected(std::string(imaging::loader_not_started_failure) +
                         util::errno_text(error));
}

imaging::BackgroundResult stopped() {
  return std::unexpected(std::string(imaging::loader_stopped_failure));
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // No SIGPIPE for a helper that is gone.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Up to `size` bytes; fewer only at the end of the stream or on an error.
std::size_t receive(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::recv(fd, data + got, size - got, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

imaging::BackgroundResult read_answer(int fd) {
  char kind = 0;
  if (receive(fd, &kind, 1) != 1)
    return stopped();
  if (kind == wire_failure) {
    std::string text(max_failure_bytes, '\0');
    text.resize(receive(fd, text.data(), text.size()));
    return std::unexpected(std::move(text));
  }
  std::string header(wire_header_bytes, kind);
  if (receive(fd, header.data() + 1, header.size() - 1) != header.size() - 1)
    return stopped();
  const auto size = read_wire_header(header);
  if (!size)
    return stopped();
  imaging::BackgroundPicture picture;
  picture.image.width = size->width;
  picture.image.height = size->height;
  picture.image.pixels.resize(std::size_t{size->width} * size->height * 4);
  picture.width = size->units_width;
  picture.height = size->units_height;
  auto* pixels = reinterpret_cast<char*>(picture.image.pixels.data());
  if (receive(fd, pixels, picture.image.pixels.size()) != picture.image.pixels.size())
    return stopped();
  return picture;
}

// The helper's attributes: default signal handling and nothing blocked, whatever this thread has.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// The helper's descriptors: `socket` as its input and output, nothing else of this process.
struct SpawnFiles {
  posix_spawn_file_actions_t actions;
  explicit SpawnFiles(int socket) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, 0);
    posix_spawn_file_actions_adddup2(&actions, socket, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnFiles() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

std::filesystem::path BackgroundProcess::helper_beside_program() {
  // Without the program's own folder the helper is not looked for anywhere else.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return {};
  return self.parent_path() / "plantora-background";
}

imaging::BackgroundResult BackgroundProcess::load(const std::string& path,
                                                  imaging::LoadStop& stop) const {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return not_started(errno);
  util::FdCloser ours(ends[0]);
  pid_t pid = 0;
  int spawned = 0;
  {
    util::FdCloser theirs(ends[1]);
    SpawnAttributes attributes;
    SpawnFiles files(theirs.fd);
    char* argv[] = {const_cast<char*>(helper_.c_str()), nullptr};
    spawned = ::posix_spawn(&pid, helper_.c_str(), &files.actions, &attributes.attr, argv, environ);
  }
  if (spawned != 0)
    return not_started(spawned);
  stop.on_stop([pid] { ::kill(pid, SIGKILL); });

  imaging::BackgroundResult answer = stopped();
  if (send_all(ours.fd, path) && ::shutdown(ours.fd, SHUT_WR) == 0)
    answer = read_answer(ours.fd);
  // The helper has nothing more to say; it goes now, whatever it does, and only then is it
  // reaped, so that a late stop cannot reach another process under its number.
  ::kill(pid, SIGKILL);
  stop.clear();
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

} // namespace plantora::platform
