#pragma once
// Reading the members of a tar archive (ustar, GNU and pax headers) through libarchive, after
// the layout has been checked. Every member's content must be UTF-8; kept members are read whole,
// the others are streamed and checked without being stored.

#include "document/tar_source.hpp"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace plantora::document::tar {

struct MemberVisitor {
  // Called with each member's full name, in archive order; true keeps its content.
  std::function<bool(std::string_view name)> keep;
  std::function<void(std::string_view name, std::string&& text)> kept;
};

// The error is the reader's text ("stream did not contain valid UTF-8", libarchive's own, …).
std::expected<void, std::string> read_members(const ByteSource& src, const MemberVisitor& visit);

} // namespace plantora::document::tar
