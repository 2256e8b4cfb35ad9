#pragma once
// A walk over the header blocks of a tar archive before anything of it is read for real: every
// size, long name and extended-header record is checked against the bytes that remain and
// against fixed caps, so a hostile file is refused before a buffer is sized from it.

#include "document/tar_source.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace plantora::document::tar {

inline constexpr std::uint64_t max_archive_bytes = std::uint64_t{1} << 30; // 1 GiB
inline constexpr std::uint64_t max_kept_member_bytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t max_name_bytes = std::uint64_t{64} << 10;
inline constexpr std::uint64_t max_extended_header_bytes = std::uint64_t{1} << 20;

// The error is the reader's text, e.g. "truncated archive: …".
std::expected<void, std::string> check_layout(const ByteSource& src);

} // namespace plantora::document::tar
