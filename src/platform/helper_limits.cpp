#include "platform/helper_limits.hpp"

#include "util/sanitized_build.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace plantora::platform {

namespace {

std::optional<std::uint64_t> whole_number(const char* text) {
  std::uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || at == text) {
    return std::nullopt;
  }
  return value;
}

// Lowers `resource` to `soft` and `hard`, or to what is allowed already where that is less.
bool lower(int resource, std::uint64_t soft, std::uint64_t hard) {
  rlimit now{};
  if (::getrlimit(resource, &now) != 0) {
    return false;
  }
  const rlim_t new_hard = std::min<rlim_t>(now.rlim_max, hard);
  const rlimit wanted{std::min<rlim_t>(new_hard, soft), new_hard};
  return ::setrlimit(resource, &wanted) == 0;
}

} // namespace

std::vector<std::string> helper_arguments(const HelperLimits& limits) {
  return {std::to_string(limits.cpu_seconds), std::to_string(limits.address_space_bytes)};
}

std::optional<HelperLimits> read_helper_arguments(int argc, const char* const* argv) {
  if (argc != 3) {
    return std::nullopt;
  }
  const auto cpu = whole_number(argv[1]);
  const auto space = whole_number(argv[2]);
  if (!cpu || !space) {
    return std::nullopt;
  }
  return HelperLimits{*cpu, *space};
}

bool apply_helper_limits(const HelperLimits& limits) {
#ifdef __GLIBC__
  // Each thread that allocates could reserve an arena of 64 MiB, and the renderer runs a thread
  // per core: without a bound the address space needed would follow the machine, not the file.
  ::mallopt(M_ARENA_MAX, 2);
#endif
  // The soft limit sends SIGXCPU, which ends the helper; the hard one a moment later ends it
  // even should that signal be caught.
  bool applied =
      lower(RLIMIT_CPU, limits.cpu_seconds, limits.cpu_seconds + 2) && lower(RLIMIT_CORE, 0, 0);
#ifndef PLANTORA_SANITIZED_BUILD
  applied = applied && lower(RLIMIT_AS, limits.address_space_bytes, limits.address_space_bytes);
#endif
  return applied;
}

} // namespace plantora::platform
