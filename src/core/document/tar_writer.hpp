#pragma once
// Writing tar archives with GNU-format headers, byte for byte as the project file has them.

#include "util/wall_clock.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace plantora::document::tar {

inline constexpr std::size_t block_size = 512;

// An archive being written into memory; `finish` adds the two NUL blocks that end it.
class TarWriter {
public:
  explicit TarWriter(const util::WallClock& clock) : clock_(&clock) {}

  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  // Header, bytes and NUL padding of one regular-file member; the error is the tar writer's text.
  std::expected<void, std::string> add(std::string_view name, std::string_view bytes);
  void finish() { out_.append(2 * block_size, '\0'); }

  const std::string& bytes() const { return out_; }
  std::string take() { return std::move(out_); }

private:
  const util::WallClock* clock_;
  std::string out_;
};

// The 512-byte header of a member; fails with the tar writer's text when the name is no relative
// path that fits the name field.
std::expected<void, std::string> fill_header(char (&header)[block_size], std::string_view name,
                                             std::uint64_t size, std::int64_t mtime);

// A member's size rounded up to whole blocks.
constexpr std::uint64_t padded_size(std::uint64_t size) {
  return (size + block_size - 1) / block_size * block_size;
}

} // namespace plantora::document::tar
