#pragma once
// Asks for memory that a walk will read soon, so that a walk from entry to entry of a tree does
// not wait for each entry in turn. The address may be stale, from an earlier walk: it is counted
// as a number and only hinted, which never faults.

#include <cstddef>
#include <cstdint>

namespace plantora::util {

// The cache lines from `from` to `to` bytes around `at`.
inline void prefetch_lines(const void* at, std::ptrdiff_t from, std::ptrdiff_t to) {
  const auto base = reinterpret_cast<std::uintptr_t>(at);
  for (std::ptrdiff_t offset = from; offset < to; offset += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(offset)));
}

// A map entry with the tree links before it: the three lines a walk reads of it.
inline void prefetch_map_entry(const void* entry) {
  prefetch_lines(entry, -32, 128);
}

} // namespace plantora::util
