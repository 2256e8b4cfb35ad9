#pragma once
// Work whose memory follows a document or a file can run out of memory within every cap on its
// input. Such a command then fails with its own error, and the program and its data go on.

#include <new>
#include <string_view>
#include <utility>

namespace plantora::util {

// The cause a command gives when memory ran out; short enough to need no allocation of its own.
inline constexpr std::string_view out_of_memory = "out of memory";

// `work()`, or `failed(out_of_memory)` when memory ran out on the way. What `work` allocated is
// given back before `failed` runs.
template <class Work, class Failed>
auto within_memory(Work&& work, Failed&& failed) -> decltype(std::forward<Work>(work)()) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    return std::forward<Failed>(failed)(out_of_memory);
  }
}

} // namespace plantora::util
