#pragma once
// Writing tar archives with GNU-format headers, byte for byte as the project file has them.

#include "util/wall_clock.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <deque>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plantora::document::tar {

inline constexpr std::size_t block_size = 512;

// An archive being put together as a list of pieces (headers, the members' own bytes, padding),
// so a save writes the members straight from where they are instead of copying them first.
// `finish` adds the two NUL blocks that end the archive.
class TarWriter {
public:
  explicit TarWriter(const util::WallClock& clock) : clock_(&clock) {}

  // Header, bytes and NUL padding of one regular-file member; the error is the tar writer's text.
  // `bytes` must stay alive and unchanged as long as the pieces are used.
  std::expected<void, std::string> add(std::string_view name, std::string_view bytes);
  // A temporary would be gone before the pieces are written.
  template <class S>
  requires std::same_as<S, std::string> std::expected<void, std::string> add(std::string_view name,
                                                                             S&& bytes)
  = delete;
  void finish();

  std::span<const std::string_view> pieces() const { return pieces_; }
  std::size_t size() const { return size_; }
  // The archive as one string.
  std::string bytes() const;

private:
  void piece(std::string_view p);

  const util::WallClock* clock_;
  std::deque<std::array<char, block_size>> headers_; // stable addresses for the pieces
  std::vector<std::string_view> pieces_;
  std::size_t size_ = 0;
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
