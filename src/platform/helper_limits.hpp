#pragma once
// What the background helper may spend on one picture, whatever the file: past its CPU time the
// kernel ends it, past its address space its allocations fail. The program hands the figures
// over on the helper's command line; the helper applies them before it reads anything.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plantora::platform {

struct HelperLimits {
  // The slowest picture within the picture limits takes about 10 s here.
  std::uint64_t cpu_seconds = 30;
  // The largest picture within the picture limits needs about 2.1 GiB.
  std::uint64_t address_space_bytes = std::uint64_t{3} << 30;
};

// The helper's exit code when an allocation failed on the way: it sends no picture then, as a
// library that went on without the memory may have left parts out.
inline constexpr int helper_out_of_memory_exit = 3;

// The arguments after the program's name that carry `limits`, and back; none when they are not
// two whole numbers.
std::vector<std::string> helper_arguments(const HelperLimits& limits);
std::optional<HelperLimits> read_helper_arguments(int argc, const char* const* argv);

// Sets the limits on this process, never above those it already has, and keeps a core dump
// from being written. Builds with sanitizers, whose shadow memory reserves terabytes, get no
// address-space limit. False when the system refused.
bool apply_helper_limits(const HelperLimits& limits);

} // namespace plantora::platform
