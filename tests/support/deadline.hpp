#pragma once
// Runs a piece of work in a child process and waits a bounded time for it, so that work which
// never ends fails the test that started it instead of stopping the whole run. What the child's
// assertions find is lost: a caller runs the work again itself once it is known to end.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace plantora::testing {

// Nothing when `work` returned within `patience`; otherwise what happened to it.
inline std::optional<std::string> fault_within(std::chrono::milliseconds patience,
                                               const std::function<void()>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0)
    return "fork failed";
  if (pid == 0) {
    try {
      work();
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  // Most work ends at once: look often at first, then less often.
  auto pause = std::chrono::microseconds(20);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      break;
    if (done < 0)
      return "lost the child process";
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "did not end within " + std::to_string(patience.count()) + " ms";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(status))
    return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) == 3)
    return "ended by an exception";
  return std::nullopt;
}

} // namespace plantora::testing
