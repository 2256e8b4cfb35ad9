#pragma once
// Work done in a child process as another user, for the tests of files in folders that several
// users share; only root can take on another user.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plantora::testing {

struct Identity {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups; // supplementary
};

// Runs `work` in a child process as `who`; the result comes back through a pipe ("" for
// success). Empty when the user cannot be changed.
inline std::optional<std::string>
run_as(const Identity& who, const std::function<std::expected<void, std::string>()>& work) {
  int fds[2];
  if (::pipe(fds) != 0)
    return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0 ||
        ::setuid(who.uid) != 0)
      ::_exit(2);
    const auto r = work();
    const std::string text = r ? std::string() : r.error();
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

} // namespace plantora::testing
