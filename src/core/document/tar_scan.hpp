#pragma once
// A walk over the header blocks of a tar archive before anything of it is read for real: every
// size, long name and extended-header record is checked against the bytes that remain and
// against the caps below, so a hostile file is refused before a buffer is sized from it.

#include "document/tar_source.hpp"
#include "document/tar_writer.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace plantora::document::tar {

// The whole file is bounded by `max_archive_bytes`, the writer's own limit, and each member by
// the bytes that remain; names and extended headers, which the writer never writes long, by
// these.
inline constexpr std::uint64_t max_name_bytes = std::uint64_t{64} << 10;
inline constexpr std::uint64_t max_extended_header_bytes = std::uint64_t{1} << 20;

// The error is the reader's text, e.g. "truncated archive: …".
std::expected<void, std::string> check_layout(const ByteSource& src);

} // namespace plantora::document::tar
