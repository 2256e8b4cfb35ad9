#pragma once
// Runs a piece of work in a child process whose address space may grow only a little, to see
// how the code under test meets std::bad_alloc.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLANTORA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLANTORA_SANITIZED_BUILD 1
#endif
#endif

// The sanitizers reserve terabytes of address space up front, so no limit fits them.
#ifdef PLANTORA_SANITIZED_BUILD
#define PLANTORA_SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "address-space limits need a plain build"
#else
#define PLANTORA_SKIP_UNDER_SANITIZERS() (void)0
#endif

namespace plantora::testing {

// The child's exit code: 0 when `work` returned true, 1 when false, 3 when it threw; a signal
// is returned as 128 + its number.
inline int run_with_memory_left(std::size_t extra_bytes, const std::function<bool()>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1)
        pages = 0;
      std::fclose(f);
    }
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + extra_bytes, now + extra_bytes};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(2);
    try {
      _exit(work() ? 0 : 1);
    } catch (...) {
      _exit(3); // the exception the program would have ended on
    }
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace plantora::testing
