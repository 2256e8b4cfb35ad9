/*
 * Builds GNU-style tar headers and writes members through an ArchiveSink without passing a byte
 * limit. place_name turns a path into the 100-byte name field and put_number12 writes the numeric
 * fields; fill_header joins them and sets the checksum. TarWriter appends through emit, which
 * checks the limit and the sink and keeps the first such failure, so later calls return it. A
 * streamed member's header is appended with size 0 and overwritten at its recorded offset once the
 * content is counted, so the sink must accept overwrites of bytes already appended.
 */
#include "document/tar_writer.hpp"

#include "util/atomic_file.hpp"
#include "util/file_read.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace plantora::document::tar {

namespace {

constexpr std::size_t name_field = 100;
// Enough NULs for the padding of any member, which is under one block, and for the two end blocks.
constexpr char zeros[2 * block_size] = {};

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Eleven octal digits and a NUL, or GNU base-256 for values that need more digits.
void put_number12(char* field, std::uint64_t v) {
  // Eleven octal digits hold values below 8^11 = 2^33, so 1000 is written "00000001750" followed
  // by a NUL.
  constexpr std::uint64_t limit = std::uint64_t{1} << 33; // 8^11
  if (v >= limit) {
    // Base-256: the flag byte 0x80, three zero bytes, then the value's eight bytes big-endian in
    // bytes 4 to 11.
    std::memset(field, 0, 12);
    for (int i = 11; i >= 4; --i) {
      field[i] = static_cast<char>(v & 0xFF);
      v >>= 8;
    }
    field[0] = static_cast<char>(0x80);
    return;
  }
  for (int i = 10; i >= 0; --i) {
    field[i] = static_cast<char>('0' + (v & 7));
    v >>= 3;
  }
  field[11] = '\0';
}

// Why a name does not go into the name field, and how much of it was placed.
struct NameFault {
  std::string_view reason;
  std::size_t placed;
};

// Components joined by "/" into the name field; empty and "." components dropped.
std::expected<void, NameFault> place_name(char* field, std::string_view name) {
  // Counts the bytes already in the field, so an error text can show the part of the name that was
  // accepted.
  std::size_t used = 0;
  const auto fault = [&](std::string_view reason) {
    return std::unexpected(NameFault{reason, used});
  };
  // A leading slash or backslash, or a drive letter such as "C:", makes the name absolute.
  if (!name.empty() && is_separator(name.front()))
    return fault("paths in archives must be relative");
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return fault("paths in archives must be relative");
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t end = i;
    while (end < name.size() && !is_separator(name[end]))
      ++end;
    const std::string_view part = name.substr(i, end - i);
    i = end + 1;
    // Slash and backslash both split components; e.g. "a//./b\\c" is placed as "a/b/c".
    if (part.empty() || part == ".")
      continue;
    if (part == "..")
      return fault("paths in archives must not have `..`");
    if (used > 0) {
      // A full field leaves no room for a separator, let alone another component.
      if (used == name_field)
        return fault("provided value is too long");
      field[used++] = '/';
    }
    if (part.find('\0') != std::string_view::npos)
      return fault("provided value contains a nul byte");
    // A name that fills all 100 bytes is kept with no NUL after it.
    if (part.size() > name_field - used)
      return fault("provided value is too long");
    std::memcpy(field + used, part.data(), part.size());
    used += part.size();
  }
  return {};
}

} // namespace

std::expected<void, std::string> fill_header(char (&header)[block_size], std::string_view name,
                                             std::uint64_t size, std::int64_t mtime) {
  // Fields left NUL include owner, group, link name and the type byte, which as NUL marks a
  // regular file.
  std::memset(header, 0, block_size);
  // The GNU magic "ustar " followed by the version " " and a NUL.
  std::memcpy(header + 257, "ustar ", 6);
  std::memcpy(header + 263, " ", 2);
  if (auto placed = place_name(header, name); !placed) {
    std::string msg(placed.error().reason);
    msg += " when setting path for ";
    msg.append(header, placed.error().placed);
    return std::unexpected(std::move(msg));
  }
  std::memcpy(header + 100, "0000644", 8);
  put_number12(header + 124, size);
  put_number12(header + 136, mtime < 0 ? 0 : static_cast<std::uint64_t>(mtime));
  // Summed with the checksum field counted as eight spaces, as checksum_matches in the scan does;
  // the sum is at most 512 * 255, which fits the seven octal digits written before the NUL.
  unsigned sum = 8 * ' ';
  for (std::size_t i = 0; i < block_size; ++i) {
    if (i < 148 || i >= 156)
      sum += static_cast<unsigned char>(header[i]);
  }
  for (int i = 6; i >= 0; --i) {
    header[148 + i] = static_cast<char>('0' + (sum & 7));
    sum >>= 3;
  }
  header[155] = '\0';
  return {};
}

std::optional<std::string_view> member_name_fault(std::string_view name) {
  // A scratch field; only the reason of a fault is kept and the placed bytes are dropped.
  char field[name_field];
  if (auto placed = place_name(field, name); !placed)
    return placed.error().reason;
  return std::nullopt;
}

std::string size_text(std::uint64_t bytes) {
  // Only exact multiples take the larger unit: 4 << 30 gives "4 GiB", while 1.5 GiB gives "1536
  // MiB".
  if (bytes >= (std::uint64_t{1} << 30) && bytes % (std::uint64_t{1} << 30) == 0)
    return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::expected<void, std::string> StringSink::append(std::string_view more) {
  bytes.append(more);
  return {};
}

std::expected<void, std::string> StringSink::overwrite(std::uint64_t offset,
                                                       std::string_view with) {
  bytes.replace(static_cast<std::size_t>(offset), with.size(), with);
  return {};
}

std::expected<void, std::string> FileSink::append(std::string_view bytes) {
  return util::write_all(fd_, bytes);
}

std::expected<void, std::string> FileSink::overwrite(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    // pwrite leaves the descriptor's offset at the end of what was appended, so later appends
    // continue there; interrupted and partial writes are continued.
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(util::errno_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

std::string TarWriter::too_large() const {
  return "the archive would be larger than " + size_text(max_bytes_) +
         ", the most a project file may hold";
}

std::expected<void, std::string> TarWriter::fail(std::string error) {
  // The first error is kept; emit, add, add_streamed and finish return it from then on.
  error_ = std::move(error);
  return std::unexpected(*error_);
}

std::expected<void, std::string> TarWriter::emit(std::string_view bytes) {
  if (error_)
    return std::unexpected(*error_);
  // Written as a subtraction because size_ never passes max_bytes_, so it cannot overflow as size_
  // + bytes.size() could.
  if (bytes.size() > max_bytes_ - size_)
    return fail(too_large());
  if (auto written = sink_->append(bytes); !written)
    return fail(std::move(written.error()));
  size_ += bytes.size();
  return {};
}

std::expected<void, std::string> TarWriter::add(std::string_view name, std::string_view bytes) {
  if (error_)
    return std::unexpected(*error_);
  char header[block_size];
  // A bad name is returned without being kept as the writer's error, so later members may still be
  // added.
  if (auto filled = fill_header(header, name, bytes.size(), clock_->unix_seconds()); !filled)
    return filled;
  // The whole member, header and padding included, is checked before any byte of it goes out, so
  // one too large leaves no partial header; e.g. 1000 bytes need 512 + 1024.
  if (block_size + padded_size(bytes.size()) > max_bytes_ - size_)
    return fail(too_large());
  if (auto r = emit({header, block_size}); !r)
    return r;
  if (auto r = emit(bytes); !r)
    return r;
  return emit({zeros, padded_size(bytes.size()) - bytes.size()});
}

std::expected<void, std::string>
TarWriter::add_streamed(std::string_view name,
                        const std::function<void(const util::TextSink&)>& produce) {
  if (error_)
    return std::unexpected(*error_);
  char header[block_size];
  const std::int64_t now = clock_->unix_seconds();
  if (auto named = fill_header(header, name, 0, now); !named)
    return named;
  // Written with size 0 first and filled in once the bytes are counted.
  const std::uint64_t at = size_;
  if (auto r = emit({header, block_size}); !r)
    return r;
  std::uint64_t length = 0;
  // The sink handed to produce returns false once a piece fails, so produce can stop early; the
  // failure itself is kept by emit.
  produce([&](std::string_view piece) {
    if (!emit(piece))
      return false;
    length += piece.size();
    return true;
  });
  if (error_)
    return std::unexpected(*error_);
  (void)fill_header(header, name, length, now);
  if (auto r = sink_->overwrite(at, {header, block_size}); !r)
    return fail(std::move(r.error()));
  // Padding goes through the limit check too, so a member whose content just fits can still fail
  // here.
  return emit({zeros, padded_size(length) - length});
}

std::expected<void, std::string> TarWriter::finish() {
  // 1024 NULs, counted against the limit like any other bytes.
  return emit({zeros, 2 * block_size});
}

} // namespace plantora::document::tar
