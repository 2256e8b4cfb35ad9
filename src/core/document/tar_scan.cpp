/*
 * Walks an archive's headers block by block, checking each header's checksum, numeric size field
 * and type, and the records of every extended header, so that any size a later reader relies on is
 * known to fit in the bytes that remain and under the caps. Member content is skipped, not read,
 * except for extended headers. A pax "x" header's "size" record replaces the size field of the
 * next header that is not itself a metadata header. The walk succeeds at the first all-NUL block
 * or when the position reaches the end of the file.
 */
#include "document/tar_scan.hpp"

#include "document/tar_writer.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace plantora::document::tar {

namespace {

// The program never writes them, and their holes would have to be read as if they were stored.
constexpr std::string_view sparse_refused = "sparse archive members are not supported";

std::string at(std::uint64_t pos) {
  return " at byte " + std::to_string(pos);
}

// Octal digits, optionally led by spaces and ended by a space or NUL; or GNU base-256.
std::optional<std::uint64_t> parse_number(const char* field, std::size_t len) {
  const auto first = static_cast<unsigned char>(field[0]);
  // A set high bit in the first byte marks base-256: the low 7 bits of that byte and each
  // following byte form a big-endian number, and a first byte of 0xFF leads a negative number,
  // which is refused.
  if (first & 0x80) {
    if (first == 0xFF)
      return std::nullopt; // negative
    std::uint64_t v = first & 0x7F;
    for (std::size_t i = 1; i < len; ++i) {
      // Checked before each shift so that no set bit is pushed out; the writer's 0x80, three zeros
      // and eight value bytes stay within 64 bits.
      if (v >> 56)
        return std::nullopt;
      v = (v << 8) | static_cast<unsigned char>(field[i]);
    }
    return v;
  }
  // Octal: e.g. "0000644" and a NUL give 420, and a field of only NULs gives 0.
  std::size_t i = 0;
  while (i < len && field[i] == ' ')
    ++i;
  std::uint64_t v = 0;
  for (; i < len; ++i) {
    const char c = field[i];
    if (c == '\0' || c == ' ')
      break;
    if (c < '0' || c > '7')
      return std::nullopt;
    v = (v << 3) | static_cast<std::uint64_t>(c - '0');
  }
  // Only NULs and spaces may follow the digits, so "12 3" is refused rather than read as 12.
  for (; i < len; ++i) {
    if (field[i] != '\0' && field[i] != ' ')
      return std::nullopt;
  }
  return v;
}

bool checksum_matches(const char* h) {
  const auto stored = parse_number(h + 148, 8);
  if (!stored)
    return false;
  // The stored checksum is summed as if its own eight bytes were spaces, hence the start of 8 * 32
  // = 256.
  std::uint64_t unsigned_sum = 8 * ' ';
  std::int64_t signed_sum = 8 * ' ';
  for (std::size_t i = 0; i < block_size; ++i) {
    if (i >= 148 && i < 156)
      continue;
    unsigned_sum += static_cast<unsigned char>(h[i]);
    signed_sum += static_cast<signed char>(h[i]);
  }
  // A header is accepted whether its bytes were summed as unsigned or as signed chars; the two
  // sums differ only when a byte is 0x80 or above.
  return *stored == unsigned_sum || static_cast<std::int64_t>(*stored) == signed_sum;
}

// Records "{length} {key}={value}\n"; returns the size a "size" record sets, if any.
std::expected<std::optional<std::uint64_t>, std::string>
check_extended_records(std::string_view text, std::uint64_t pos) {
  std::optional<std::uint64_t> size;
  const std::string bad = "damaged archive: bad extended header record" + at(pos);
  // Each pass reads one record's decimal length, which counts the whole record including its
  // digits, space and newline: "12 size=100\n" has length 12 and record "size=100".
  while (!text.empty()) {
    std::size_t digits = 0;
    std::uint64_t len = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      // At most eight digits, so a length stays below 10^8 and cannot overflow.
      if (digits >= 8)
        return std::unexpected(bad);
      len = len * 10 + static_cast<std::uint64_t>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0) {
      // Some writers pad the block with NULs after the last record.
      if (text.find_first_not_of('\0') == std::string_view::npos)
        break;
      return std::unexpected(bad);
    }
    // The shortest record is its digits, a space, one byte and the newline; a length that runs
    // past the text or a record that does not end in a newline is refused.
    if (len > text.size() || len < digits + 3 || text[digits] != ' ' || text[len - 1] != '\n')
      return std::unexpected(bad);
    const std::string_view record = text.substr(digits + 1, len - digits - 2);
    text.remove_prefix(len);
    const std::size_t eq = record.find('=');
    if (eq == std::string_view::npos)
      return std::unexpected(bad);
    const std::string_view key = record.substr(0, eq);
    const std::string_view value = record.substr(eq + 1);
    // Sparse members are refused in pax form as well as by the 'S' type.
    if (key.starts_with("GNU.sparse") || key == "SCHILY.realsize" || key == "SUN.holesdata")
      return std::unexpected(std::string(sparse_refused));
    if ((key == "path" || key == "linkpath") && value.size() > max_name_bytes)
      return std::unexpected("member name longer than " + std::to_string(max_name_bytes) +
                             " bytes" + at(pos));
    if (key == "size") {
      std::uint64_t v = 0;
      // Nineteen decimal digits stay below 2^64, so the value cannot overflow; a later "size"
      // record replaces an earlier one.
      if (value.empty() || value.size() > 19)
        return std::unexpected(bad);
      for (char c : value) {
        if (c < '0' || c > '9')
          return std::unexpected(bad);
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
      }
      size = v;
    }
  }
  return size;
}

} // namespace

std::expected<void, std::string> check_layout(const ByteSource& src) {
  const std::uint64_t total = src.size();
  if (total == 0)
    return std::unexpected("the file is empty, not a project archive");
  if (total > max_archive_bytes)
    return std::unexpected("the file is larger than " + size_text(max_archive_bytes) +
                           ", not a project archive");
  std::uint64_t pos = 0;
  // Set by an extended header for the next member.
  bool has_next_size = false;
  std::uint64_t next_size = 0;
  char h[block_size];
  std::vector<char> extended;
  while (pos < total) {
    if (total - pos < block_size)
      return std::unexpected(pos == 0 ? "not a tar archive: shorter than one header block"
                                      : "truncated archive: header block cut short" + at(pos));
    if (auto got = read_exact(src, pos, h, block_size); !got)
      return std::unexpected(std::move(got.error()));
    bool all_nul = true;
    for (char c : h)
      all_nul = all_nul && c == '\0';
    // An all-NUL block ends the walk with success; bytes after it are not checked.
    if (all_nul)
      return {};
    // At position 0 the text calls the file no tar archive at all, later a damaged one.
    if (!checksum_matches(h))
      return std::unexpected(pos == 0 ? "not a tar archive: header checksum mismatch"
                                      : "damaged archive: header checksum mismatch" + at(pos));
    const auto header_size = parse_number(h + 124, 12);
    if (!header_size)
      return std::unexpected("damaged archive: the size field is no number" + at(pos));
    std::uint64_t size = *header_size;
    const char type = h[156];
    if (type == 'S')
      return std::unexpected(std::string(sparse_refused));
    // These headers describe the member that follows them (pax attributes, long name, long link
    // name), so they do not take a pending pax size.
    const bool is_meta = type == 'x' || type == 'g' || type == 'L' || type == 'K';
    // Only the next regular header takes the size: an "x" with "size=5000" before a header whose
    // field says 0 makes 5000 the bytes checked and skipped.
    if (!is_meta && has_next_size) {
      size = next_size;
      has_next_size = false;
    }
    // Cannot underflow: the loop has already made sure a full header block lies at pos.
    const std::uint64_t remain = total - pos - block_size;
    if (size > remain)
      return std::unexpected("truncated archive: a member claims " + std::to_string(size) +
                             " bytes where " + std::to_string(remain) + " remain" + at(pos));
    if ((type == 'L' || type == 'K') && size > max_name_bytes)
      return std::unexpected("member name longer than " + std::to_string(max_name_bytes) +
                             " bytes" + at(pos));
    if (type == 'x' || type == 'g') {
      if (size > max_extended_header_bytes)
        return std::unexpected("extended header larger than " +
                               std::to_string(max_extended_header_bytes) + " bytes" + at(pos));
      // The vector is reused across extended headers, and its size was capped just above, so a
      // large size field cannot make it large.
      extended.resize(static_cast<std::size_t>(size));
      if (auto got = read_exact(src, pos + block_size, extended.data(), extended.size()); !got)
        return std::unexpected(std::move(got.error()));
      auto records = check_extended_records({extended.data(), extended.size()}, pos);
      if (!records)
        return std::unexpected(std::move(records.error()));
      // Only per-file "x" headers pass a size to the next member; a "size" in a global "g" header
      // is checked but not applied.
      if (type == 'x' && *records) {
        has_next_size = true;
        next_size = **records;
      }
    }
    // Content is padded to whole blocks, e.g. 1000 bytes of content advance pos by 512 + 1024.
    pos += block_size + padded_size(size);
  }
  return {};
}

} // namespace plantora::document::tar
