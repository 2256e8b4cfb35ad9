#include "failed_allocations.hpp"

#include "util/sanitized_build.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <unistd.h>

namespace {

std::atomic<bool> failed{false};
volatile std::sig_atomic_t crash_exit_code = 0;

extern "C" void on_crash(int signal) {
  if (failed.load(std::memory_order_relaxed)) {
    _exit(crash_exit_code);
  }
  // Reset to the default by now: raised again, it ends the process once this returns.
  std::raise(signal);
}

} // namespace

// The sanitizers bring allocators of their own; there, nothing is replaced and no failure is seen.
#ifndef PLANTORA_SANITIZED_BUILD
namespace {

void* noted(void* block, bool asked) {
  if (block == nullptr && asked) {
    failed.store(true, std::memory_order_relaxed);
  }
  return block;
}

} // namespace

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

// The C library's own allocator, each failure noted. Free needs no change.
void* malloc(std::size_t size) noexcept {
  return noted(__libc_malloc(size), true);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  return noted(__libc_calloc(count, size), true);
}
void* realloc(void* block, std::size_t size) noexcept {
  // A size of 0 frees the block and gives no pointer.
  return noted(__libc_realloc(block, size), size != 0);
}
void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return noted(nullptr, true);
  }
  return realloc(block, bytes);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  return noted(__libc_memalign(alignment, size), true);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  void* block = memalign(alignment, size);
  if (block == nullptr) {
    return ENOMEM;
  }
  *out = block;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  return noted(__libc_valloc(size), true);
}
void* pvalloc(std::size_t size) noexcept {
  return noted(__libc_pvalloc(size), true);
}

} // extern "C"
#endif

namespace plantora::helper {

bool allocation_failed() {
  return failed.load(std::memory_order_relaxed);
}

void end_crashes_after_failed_allocation(int exit_code) {
  crash_exit_code = exit_code;
  // A crash from a stack that ran out too: the handler gets a stack of its own.
  static char alternate[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = on_crash;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // abort(), glib's fatal errors (a breakpoint), and memory that was never given.
  for (const int signal : {SIGABRT, SIGTRAP, SIGSEGV, SIGBUS, SIGILL}) {
    ::sigaction(signal, &action, nullptr);
  }
}

} // namespace plantora::helper
