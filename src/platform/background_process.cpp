#include "platform/background_process.hpp"

#include "platform/background_wire.hpp"
#include "util/file_read.hpp"

#include <cerrno>
#include <csignal>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plantora::platform {

namespace {

// A failure text is a line or two; more is not read.
constexpr std::size_t max_failure_bytes = 64 * 1024;

imaging::BackgroundResult not_started(int error) {
  return std::unexpected(std::string(imaging::loader_not_started_failure) +
                         util::errno_text(error));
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

// The helper's answer; none when it ended before it had said all of one.
std::optional<imaging::BackgroundResult> read_answer(int fd) {
  char kind = 0;
  if (receive(fd, &kind, 1) != 1)
    return std::nullopt;
  if (kind == wire_failure) {
    std::string text(max_failure_bytes, '\0');
    text.resize(receive(fd, text.data(), text.size()));
    return std::unexpected(std::move(text));
  }
  std::string header(wire_header_bytes, kind);
  if (receive(fd, header.data() + 1, header.size() - 1) != header.size() - 1)
    return std::nullopt;
  const auto size = read_wire_header(header);
  if (!size)
    return std::nullopt;
  imaging::BackgroundPicture picture;
  picture.image.width = size->width;
  picture.image.height = size->height;
  picture.image.pixels.resize(std::size_t{size->width} * size->height * 4);
  picture.width = size->units_width;
  picture.height = size->units_height;
  auto* pixels = reinterpret_cast<char*>(picture.image.pixels.data());
  if (receive(fd, pixels, picture.image.pixels.size()) != picture.image.pixels.size())
    return std::nullopt;
  return picture;
}

// How a helper ended: its wait status and the processor time it took.
struct HelperEnd {
  int status = 0;
  double cpu_seconds = 0.0;
};

// A started helper. On every way out of the load, a throw included, it is ended if it still
// runs, the stop stops reaching it, and only then is it reaped: a late stop can never reach
// another process under its number.
class HelperChild {
public:
  explicit HelperChild(pid_t pid) : pid_(pid) {}
  ~HelperChild() { end(); }
  HelperChild(const HelperChild&) = delete;
  HelperChild& operator=(const HelperChild&) = delete;

  // From now on `stop` ends it.
  void stop_with(imaging::LoadStop& stop) {
    stop_ = &stop;
    stop.on_stop([pid = pid_] { ::kill(pid, SIGKILL); });
  }

  // Ends it, should it still run, and reaps it, once.
  const HelperEnd& end() {
    if (reaped_)
      return end_;
    ::kill(pid_, SIGKILL);
    if (stop_ != nullptr)
      stop_->clear();
    int status = 0;
    rusage usage{};
    pid_t reaped = -1;
    while ((reaped = ::wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    if (reaped == pid_)
      end_ = {status, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
    return end_;
  }

private:
  pid_t pid_;
  imaging::LoadStop* stop_ = nullptr;
  bool reaped_ = false;
  HelperEnd end_;
};

// What a helper that gave no whole answer came to. By the end of its stream it was on its way
// out, so the kill that followed did not decide how it ended.
imaging::BackgroundResult unanswered(const std::string& path, const HelperEnd& end,
                                     const imaging::LoadStop& stop, const HelperLimits& limits) {
  if (stop.stopped())
    return std::unexpected(std::string(imaging::loader_stopped_on_purpose));
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == helper_out_of_memory_exit)
    return std::unexpected(
        imaging::past_loader_limit_failure(path, imaging::picture_needs_too_much_memory));
  if (!WIFSIGNALED(end.status))
    return std::unexpected(std::string(imaging::loader_stopped_failure));
  const int signal = WTERMSIG(end.status);
  // SIGXCPU at the soft limit, SIGKILL at the hard one.
  if (signal == SIGXCPU ||
      (signal == SIGKILL && end.cpu_seconds >= static_cast<double>(limits.cpu_seconds)))
    return std::unexpected(
        imaging::past_loader_limit_failure(path, imaging::picture_took_too_long));
  return std::unexpected(std::string(imaging::loader_stopped_failure) + " (signal " +
                         std::to_string(signal) + ")");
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
  std::vector<std::string> arguments = helper_arguments(limits_);
  std::vector<char*> argv{const_cast<char*>(helper_.c_str())};
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = 0;
  {
    util::FdCloser theirs(ends[1]);
    SpawnAttributes attributes;
    SpawnFiles files(theirs.fd);
    spawned = ::posix_spawn(&pid, helper_.c_str(), &files.actions, &attributes.attr, argv.data(),
                            environ);
  }
  if (spawned != 0)
    return not_started(spawned);
  HelperChild child(pid);
  child.stop_with(stop);

  std::optional<imaging::BackgroundResult> answer;
  if (send_all(ours.fd, path) && ::shutdown(ours.fd, SHUT_WR) == 0)
    answer = read_answer(ours.fd);
  // The helper has nothing more to say; it goes now, whatever it does.
  const HelperEnd& end = child.end();
  if (answer)
    return std::move(*answer);
  return unanswered(path, end, stop, limits_);
}

} // namespace plantora::platform
