#pragma once
// Writing tar archives with GNU-format headers, byte for byte as the project file has them,
// straight into where they go.

#include "util/text_sink.hpp"
#include "util/wall_clock.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::document::tar {

inline constexpr std::size_t block_size = 512;

// The most bytes a project archive may take, end blocks included. The writer stops before it
// would pass it and the reader refuses only larger files, so whatever is saved opens again.
inline constexpr std::uint64_t max_archive_bytes = std::uint64_t{4} << 30;

// "4 GiB", "64 MiB" or "1000 bytes", for the texts of the limits.
std::string size_text(std::uint64_t bytes);

// Where an archive's bytes go, in order. A streamed member's header is filled in once its size
// is known, so bytes already appended can be overwritten.
class ArchiveSink {
public:
  virtual ~ArchiveSink() = default;
  // The error is the system's text of the cause.
  virtual std::expected<void, std::string> append(std::string_view bytes) = 0;
  virtual std::expected<void, std::string> overwrite(std::uint64_t offset,
                                                     std::string_view bytes) = 0;
};

class StringSink final : public ArchiveSink {
public:
  std::expected<void, std::string> append(std::string_view bytes) override;
  std::expected<void, std::string> overwrite(std::uint64_t offset, std::string_view bytes) override;
  std::string bytes;
};

// A file open for writing, positioned at its start; the descriptor stays the caller's.
class FileSink final : public ArchiveSink {
public:
  explicit FileSink(int fd) : fd_(fd) {}
  std::expected<void, std::string> append(std::string_view bytes) override;
  std::expected<void, std::string> overwrite(std::uint64_t offset, std::string_view bytes) override;

private:
  int fd_;
};

// An archive written member by member into a sink. After the first error every call returns
// it again, so a caller may stop checking until the end.
class TarWriter {
public:
  TarWriter(const util::WallClock& clock, ArchiveSink& sink,
            std::uint64_t max_bytes = max_archive_bytes)
      : clock_(&clock), sink_(&sink), max_bytes_(max_bytes) {}

  // Header, bytes and NUL padding of one regular-file member; the error is the tar writer's
  // text. A member that would pass the limit is not begun.
  std::expected<void, std::string> add(std::string_view name, std::string_view bytes);
  // The same for a member whose bytes `produce` hands to the sink it is given, in pieces, so they
  // are never held whole. The name is checked before `produce` runs.
  std::expected<void, std::string>
  add_streamed(std::string_view name, const std::function<void(const util::TextSink&)>& produce);
  // The two NUL blocks that end the archive.
  std::expected<void, std::string> finish();

  std::uint64_t size() const { return size_; }

private:
  std::expected<void, std::string> emit(std::string_view bytes);
  std::expected<void, std::string> fail(std::string error);
  std::string too_large() const;

  const util::WallClock* clock_;
  ArchiveSink* sink_;
  std::uint64_t max_bytes_;
  std::uint64_t size_ = 0;
  std::optional<std::string> error_;
};

// The 512-byte header of a member; fails with the tar writer's text when the name is no relative
// path that fits the name field.
std::expected<void, std::string> fill_header(char (&header)[block_size], std::string_view name,
                                             std::uint64_t size, std::int64_t mtime);

// Why `name` cannot name a member (the reason of `fill_header`'s text, e.g. "provided value is
// too long"); none when it can.
std::optional<std::string_view> member_name_fault(std::string_view name);

// A member's size rounded up to whole blocks.
constexpr std::uint64_t padded_size(std::uint64_t size) {
  return (size + block_size - 1) / block_size * block_size;
}

} // namespace plantora::document::tar
