#pragma once
// Runs a piece of work in a child process whose address space may grow only a little, to see
// how the code under test meets std::bad_alloc.
//
// The child is a fresh run of the test program that runs only the calling test, up to the same
// call: a forked child would inherit the heap that earlier tests freed, and that free room
// within the mapped space would let it allocate past any limit.

#include "util/sanitized_build.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

// The sanitizers reserve terabytes of address space up front, so no limit fits them.
#ifdef PLANTORA_SANITIZED_BUILD
#define PLANTORA_SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "address-space limits need a plain build"
#else
#define PLANTORA_SKIP_UNDER_SANITIZERS() (void)0
#endif

namespace plantora::testing {

namespace memory_limit_detail {

inline constexpr const char* child_variable = "PLANTORA_MEMORY_LIMIT_CALL";
// The child's exit codes sit above what a test program returns by itself, so a child that
// never reached its call is told apart.
inline constexpr int child_code_base = 64;

inline std::string current_test() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

inline int& calls_in_test() {
  static int calls = 0;
  return calls;
}

// Counts from 0 again in every test that starts, repeated runs of one test included.
struct CallCountReset final : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { calls_in_test() = 0; }
};
inline const bool call_count_reset_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CallCountReset);
  return true;
}();

[[noreturn]] inline void run_here(std::size_t extra_bytes, const std::function<bool()>& work) {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1)
      pages = 0;
    std::fclose(f);
  }
  const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{now + extra_bytes, now + extra_bytes};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
    _exit(child_code_base + 2);
  int code = 3; // the exception the program would have ended on
  try {
    code = work() ? 0 : 1;
  } catch (...) {
  }
  _exit(child_code_base + code);
}

inline int run_in_fresh_process(int call) {
  const std::string filter = "--gtest_filter=" + current_test();
  std::string program = "/proc/self/exe";
  std::vector<char*> argv{program.data(), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<std::string> env;
  // The child's report would overwrite the parent's.
  for (char** e = environ; *e != nullptr; ++e)
    if (const std::string_view entry = *e; !entry.starts_with(std::string(child_variable) + "=") &&
                                           !entry.starts_with("GTEST_OUTPUT="))
      env.emplace_back(entry);
  env.push_back(std::string(child_variable) + "=" + std::to_string(call));
  std::vector<char*> envp;
  for (auto& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::fflush(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  const int code = WEXITSTATUS(status) - child_code_base;
  return code >= 0 && code <= 3 ? code : -1;
}

} // namespace memory_limit_detail

// The child's exit code: 0 when `work` returned true, 1 when false, 2 when the limit could not
// be set, 3 when it threw; a signal is returned as 128 + its number, -1 when the child did not
// reach this call. The calling test runs again in the child up to this call, so what it does
// before the call must not depend on earlier tests.
inline int run_with_memory_left(std::size_t extra_bytes, const std::function<bool()>& work) {
  namespace d = memory_limit_detail;
  const int call = d::calls_in_test()++;
  if (const char* target = std::getenv(d::child_variable)) {
    if (std::to_string(call) == target)
      d::run_here(extra_bytes, work);
    return 0; // another call of the same test: the child goes on to its own
  }
  return d::run_in_fresh_process(call);
}

} // namespace plantora::testing
