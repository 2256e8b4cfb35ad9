#include "platform/open_url.hpp"

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace plantora::platform {

void open_with_default_handler(std::string_view url) {
  static constexpr const char* handler = "/usr/bin/xdg-open";
  if (access(handler, X_OK) != 0) {
    return;
  }
  // Everything the child needs is prepared before the fork: between fork and exec only
  // async-signal-safe calls are allowed.
  std::string address(url);
  char* const argv[] = {const_cast<char*>(handler), address.data(), nullptr};
  const pid_t child = fork();
  if (child < 0) {
    return;
  }
  if (child == 0) {
    // A second fork leaves the handler to init, so the window never waits for it or reaps it.
    if (fork() == 0) {
      execv(handler, argv);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

} // namespace plantora::platform
